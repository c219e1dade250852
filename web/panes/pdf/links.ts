// What the links inside a PDF may do. A link's address is outside input: only
// web and mail addresses go to the system (through `open_external`), anything
// else does nothing. Internal links, outline entries and the named page
// actions move the view.

/** Whether an address found in a PDF may be handed to the system. */
export function isOpenableLink(url: string): boolean {
  return /^(https?|mailto):/i.test(url.trim());
}

/** What the links act on: the viewer's navigation and the system's opener. */
export interface LinkTarget {
  goToDestination(dest: unknown): void;
  goToPage(page: number): void;
  currentPage(): number;
  pageCount(): number;
  openExternal(url: string): void;
}

/** The page a named action goes to, or null for actions that do nothing. */
export function namedActionPage(action: string, current: number, count: number): number | null {
  switch (action) {
    case 'NextPage':
      return current + 1;
    case 'PrevPage':
      return current - 1;
    case 'FirstPage':
      return 1;
    case 'LastPage':
      return count;
    default:
      return null;
  }
}

/**
 * The link service PDF.js's annotation layer calls. External links get "#" as their address,
 * so nothing follows them by itself; a click or a middle click is cancelled here.
 */
export function createLinkService(target: LinkTarget) {
  const follow = (url: string) => (event: Event) => {
    event.preventDefault();
    event.stopPropagation();
    if (isOpenableLink(url)) target.openExternal(url.trim());
  };
  return {
    eventBus: null,
    externalLinkEnabled: true,
    addLinkAttributes(link: HTMLAnchorElement, url: string, _newWindow?: boolean) {
      link.href = '#';
      link.title = url;
      link.rel = 'noopener noreferrer';
      link.addEventListener('click', follow(url));
      link.addEventListener('auxclick', (event) => {
        if ((event as MouseEvent).button === 1) follow(url)(event);
      });
    },
    getDestinationHash(_dest: unknown) {
      return '#';
    },
    getAnchorUrl(_hash: string) {
      return '#';
    },
    goToDestination(dest: unknown) {
      target.goToDestination(dest);
    },
    executeNamedAction(action: string) {
      const page = namedActionPage(action, target.currentPage(), target.pageCount());
      if (page !== null) target.goToPage(page);
    },
    executeSetOCGState(_action: unknown) {
      // Optional content stays as the document shows it.
    },
  };
}

export type LinkService = ReturnType<typeof createLinkService>;
