#pragma once
// Whole-file reads and writes. A whole file is saved by writing a temporary file beside the
// target, flushing it to disk and renaming it over the target, so an interrupted save leaves
// the old file or the new one, never a torn one. Paths are UTF-8.
//
// A save follows symbolic links and writes the file they lead to (the temporary file goes
// beside that file). The new file keeps the old one's permission bits, owner and group. A
// file this user may not write is refused. Where the folder takes no new file, or the owner
// could not be kept, a file this user may write is written in place, flushed and synced.
// The temporary file ("<target>.tmp~") is locked while it is written.
//
// A write in place keeps the same promise within the file itself: the new content first goes
// whole, synced, behind the old content, closed by a trailer that tells the lengths and a
// checksum; then over the front, and the file is cut to its length, synced. A save cut off
// anywhere leaves a file that every reader, of any user, reads as the old content or the new
// one: ReadFileInPieces (and ReadWholeFile) end such a save where the reader may write the
// file, and otherwise read what it would leave. The file itself is locked while it is written
// in place (readers wait for it). Where the file cannot take its copy, nothing is written.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reads a whole file, as a save in place cut off in it would leave it (see above). Throws
// EInOutError naming the file and the reason.
std::string ReadWholeFile(const std::string& path);

// Replaces (or creates) a file with the given bytes, atomically. Throws EInOutError naming
// the file and the reason; the old file is then left whole.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// The same for large contents held in pieces, without joining them first: ReadFileInPieces
// hands the file to `take` piece by piece (up to 64 KiB each, in order); WriteFileAtomicPieces
// writes the pieces one after another. Errors as above.
void ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& take);
void WriteFileAtomicPieces(const std::string& path, const std::vector<std::string_view>& pieces);

// Writes a new file, flushed and synced, never over an existing one: false when a file of
// that name is there already. A failed write leaves no file behind. `mode` as for open().
// Throws EInOutError naming the file and the reason.
bool WriteNewFilePieces(const std::string& path, const std::vector<std::string_view>& pieces,
                        int mode = 0644);

// Removes the temporary file that an interrupted save of `path` left beside the file, unless
// a save (of this or another process) is writing it at this moment. Never fails.
void RemoveStaleTemporary(const std::string& path);

// Ends a save in place of `path` that was cut off (a kill, a crash, a power cut), as the
// first step of a start: its new content is written over the file when it reached the file
// whole, else it is cut away and the old content stays. True when new content was put back;
// false when there was none to put back, when this user may not write the file (readers then
// read it as it would be ended), or when a save is writing the file at this moment. Throws
// EInOutError when the file cannot be written; it then still reads as before.
bool RestoreInterruptedSave(const std::string& path);

// Whether a save in place of `path` was cut off and is still to be ended.
bool InterruptedSaveLeft(const std::string& path);

// Whether a save of `bytes` bytes to `path` can be expected to go through (in place, with the
// room for its copy), found before anything is written: 0, or the reason as an error number for
// SystemErrorText (EACCES, EROFS, ENOSPC for too little free room, EFBIG for a file-size limit
// below `bytes`, ...).
int SaveObstacle(const std::string& path, std::int64_t bytes);

// Called after each piece a save has written to a file, with that file's descriptor; none
// by default. A test stops the saving process there to look at a save in the middle.
using TPieceWrittenHook = void (*)(int fd);
void SetPieceWrittenHook(TPieceWrittenHook hook);

// Whether this user may write the file (asked of the system, with the effective ids).
bool MayWriteFile(const std::string& path);

bool FileExists(const std::string& path);       // a file (or a link to one)
bool DirectoryExists(const std::string& path);  // a folder

// The lines of a text: CR LF or LF alone end a line; a last line without an end counts too.
std::vector<std::string> SplitLines(std::string_view text);
