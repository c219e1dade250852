// Saving documents: Save and Save As, autosave, local drafts, the questions
// before closing or quitting, new drafts and printing.
export { AUTOSAVE_DELAY_MS, autosaveAction, AutosaveTimers } from './autosave';
export type { AutosaveAction, AutosaveCheck } from './autosave';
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
export { HtmlPagesDialog, SaveChangesDialog, UnsavedChangesDialog } from './dialogs';
export type { HtmlPagesDialogProps, PagesChoice, SaveChangesDialogProps, UnsavedChangesDialogProps } from './dialogs';
export { blankDocx, blankDocxBase64, crc32, DOCX_MIME, dosDateTime, storedZip } from './docx';
export { DRAFT_WRITE_DELAY_MS, DraftStore, installDraftFlush, localDraftKey, readDraftText, readFileDraft } from './drafts';
export type { FileDraft } from './drafts';
export type { SaveHost, ToastKind } from './host';
export {
  dirtyHtmlPages,
  htmlSaveShortcutPlan,
  pageListLabel,
  pagesDialogMessage,
  pagesDialogTitle,
  saveAllPages,
  saveCurrentTooltip,
} from './htmlPages';
export type { PagesDialogMode } from './htmlPages';
export {
  draftExtension,
  exportStem,
  IMAGE_COPY_TYPES_ERROR,
  proposedDraftName,
  proposedImageCopyName,
  proposedSaveAsName,
  writableImageType,
} from './naming';
export type { ImageType } from './naming';
export {
  CONTENTS_COPIED,
  COPY_FAILED,
  copyContents,
  draftRecord,
  DUPLICATED_AS_DRAFT,
  duplicateAsDraft,
  NEW_DRAFT_ITEMS,
  newDocument,
} from './newDrafts';
export type { DraftFormat, DraftHost } from './newDrafts';
export {
  onPrint,
  pageImagesMarkup,
  PRINT_FAILED,
  PRINT_HOST_LIFETIME_MS,
  PRINT_WEB_UNSUPPORTED,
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
export type { PageImage, PdfDocument, PdfLoader, PdfPage, PrintHooks, PrintTextOptions } from './print';
export { createSaver, savedMessage, switchedToUtf8Message } from './saver';
export type { SaveOptions, Saver, SaverOptions } from './saver';
export { createSingleFlight } from './singleFlight';
export type { SingleFlight } from './singleFlight';
export { copyRendered, exportedMessage, exportFailedMessage, exportMarkdown, RENDERED_COPIED } from './output';
export type { ExportKind, MarkdownConverters } from './output';
