// The outcome of checking a metafile's header and record chain before playback, with the
// two texts the metafile decoder reports.
#ifndef TRIMORA_METAFILE_STATUS_H
#define TRIMORA_METAFILE_STATUS_H

namespace imaging::metafile {

inline constexpr const char *kCorruptedText = "corrupted WMF";
inline constexpr const char *kEmptyText = "empty WMF";

enum class ScanStatus {
    Ok,
    Corrupted, // bad header, a record running past the end, a truncated file
    Empty,     // no drawing records, or a picture of zero size
};

} // namespace imaging::metafile

#endif
