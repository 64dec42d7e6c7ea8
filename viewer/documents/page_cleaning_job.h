// Clean Page and Show Removed run off the GUI thread: one job at a time for the whole
// program, under the wait cursor with a message in the status bar; its result opens as a
// new document when it ends. A second command while one runs is refused with a message.
#ifndef TRIMORA_VIEWER_PAGE_CLEANING_JOB_H
#define TRIMORA_VIEWER_PAGE_CLEANING_JOB_H

class CxImage;

enum class PageCleaningView {
    CleanedPage, // the cleaned page, "Cleaned page"
    Removed,     // the picture of what was removed, "Removed"
};

// Starts cleaning a copy of `source` (made before this returns, so the source document
// may close meanwhile). False, after telling the user, when a job is running already.
bool StartPageCleaning(const CxImage &source, PageCleaningView view);

// Whether a job is running.
bool PageCleaningRunning();

#endif
