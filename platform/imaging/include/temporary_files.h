// The temporary files being written at this moment, kept where a signal handler can reach
// them: a program ended at once by a signal (a second Ctrl+C) removes them on its way out
// instead of leaving hidden half-written files beside its outputs. Registering and
// unregistering are lock-free; RemoveTemporaryFilesNow() calls nothing but unlink(), which
// is safe in a signal handler.
#ifndef TRIMORA_IMAGING_TEMPORARY_FILES_H
#define TRIMORA_IMAGING_TEMPORARY_FILES_H

namespace imaging {

// Records `path`; gives the slot to unregister it with, or -1 when the path is too long or
// every slot is taken (the file is then only removed by its owner, as before).
int RegisterTemporaryFile(const char *path);
// Forgets the slot (after the file was renamed into place or removed); -1 does nothing.
void UnregisterTemporaryFile(int slot);
// Removes every recorded file. For signal handlers: no allocation, no locks.
void RemoveTemporaryFilesNow();

} // namespace imaging

#endif
