// Saving documents: Save and Save As, autosave, local drafts, the questions
// before closing or quitting, new drafts and printing.
export { AUTOSAVE_DELAY_MS, AutosaveTimers } from './autosave';
export {
  answerSaveChanges,
  closeAllPlan,
  closePlan,
  QUIT_MESSAGE,
  QUIT_TITLE,
  quitCheck,
  quitListName,
  SAVE_CHANGES_TITLE,
  saveChangesMessage,
} from './closeFlow';
export type { CloseAnswerHost, CloseChoice, ClosePlan } from './closeFlow';
export { SaveChangesDialog, UnsavedChangesDialog } from './dialogs';
export type { SaveChangesDialogProps, UnsavedChangesDialogProps } from './dialogs';
export { DRAFT_WRITE_DELAY_MS, DraftStore, installDraftFlush, localDraftKey, readDraftText, readFileDraft } from './drafts';
export type { FileDraft } from './drafts';
export type { SaveHost, ToastKind } from './host';
export { savedMessage, switchedToUtf8Message } from './messages';
export { draftExtension, exportStem, proposedDraftName, proposedSaveAsName } from './naming';
export {
  CONTENTS_COPIED,
  COPY_FAILED,
  copyContents,
  draftContent,
  draftRecord,
  DUPLICATED_AS_DRAFT,
  duplicateAsDraft,
  NEW_DRAFT_ITEMS,
  newDocument,
} from './newDrafts';
export type { DraftFormat, DraftHost } from './newDrafts';
export {
  pageImagesMarkup,
  PRINT_FAILED,
  PRINT_HOST_LIFETIME_MS,
  printHtml,
  printHtmlIsolated,
  printImageUrl,
  printInHost,
  printPdfBytes,
  printPdfDocument,
  printPdfUrl,
  printText,
  renderPdfPages,
  withTimeout,
} from './print';
export type { PageImage, PdfDocument, PdfLoader, PdfPage, PrintTextOptions } from './print';
export { onPrint } from './printCommand';
export { DEFERRED_REPORT_CHARS, flushPendingEdits, LARGE_CHANGE_DELAY_MS, PENDING_EDITS_EVENT } from './pendingEdits';
export { createSaver } from './saver';
export type { Bytes, SaveOptions, Saver, SaverOptions } from './saver';
export { createSingleFlight } from './singleFlight';
export type { SingleFlight } from './singleFlight';
export { copyRendered, exportedMessage, exportFailedMessage, exportMarkdown, RENDERED_COPIED } from './output';
export type { ExportKind, MarkdownConverters } from './output';
