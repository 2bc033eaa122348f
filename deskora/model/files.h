#pragma once

// The data folder and every path under it, plain (unsummed) files, and the checks of
// names typed by the operator.
//
// Every file of the show model lives under FILES12J in the program's own folder (the
// current directory). Names that come from outside - typed, read from a file, imported -
// reach a path only through Files_BuildPath, which refuses a name that could leave its
// folder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "deskora/model/file_io.h"

// Root types of Files_BuildPath.
inline constexpr int kRootAsGiven = 0;    // the folder argument is a path built before
inline constexpr int kRootRemovable = 1;  // the removable medium
inline constexpr int kRootProgram = 2;    // the current directory (the program's folder)

// File types of Files_ExtensionOfType.
inline constexpr int kFileTypePage = 0;     // "PGE"
inline constexpr int kFileTypeShow = 1;     // "CFG"
inline constexpr int kFileTypeLibrary = 2;  // "LIB"
inline constexpr int kFileTypeExport = 3;   // the version tag, "12J"

// The folder argument that stands for the data folder.
inline constexpr const char* kDataFolderArg = "FILES";

// Builds root / folder / name.extension. The folder "FILES" becomes the data folder
// "FILES12J"; root 0 takes the folder as given (a path built before). No separator is
// added when the folder is empty or already ends with one; no dot when the extension is
// empty. An empty name builds the folder itself and takes no extension. Returns "" when the
// name or the extension is refused (Files_IsSafeName) or the root is unknown; the result is
// also kept for Files_GetPathBuffer. An existing entry whose name differs only in case is
// used as it is spelled on disk.
std::string Files_BuildPath(int root, const std::string& folder, const std::string& name,
                            const std::string& extension);

// A data-folder file that is there but cannot be read (damaged, a folder, no permission)
// is renamed to the first free of NAME.BAD, NAME.BAD2, NAME.BAD3 .., so that the defaults
// written in its place destroy nothing, nor does a file kept aside earlier.
struct UnreadableFile {
  bool present = false;    // something stood at the path
  bool set_aside = false;  // and it is now NAME.BAD
  std::string message;     // what the operator was told; empty when nothing was there
};
// Sets an unreadable file aside and tells the operator (a notice: held during the start);
// `what` is what is wrong with it ("is cut short" for a text file whose last entry or rows
// are missing), `outcome` what the console goes on with.
UnreadableFile Files_SetAsideUnreadable(int root, const std::string& name, const std::string& extension,
                                        const std::string& what = "cannot be read",
                                        const std::string& outcome = "the defaults are used");
// Renames NAME.EXTENSION of the data folder to the first free aside name; that name
// ("NAME.BAD2"), or "" when it stays where it is.
std::string Files_KeepAside(int root, const std::string& name, const std::string& extension);
// The first free aside name of NAME, or (free false) the last one taken; "" when none.
std::string Files_AsideName(int root, const std::string& name, bool free);

// The last path built ("" after a refusal).
std::string Files_GetPathBuffer();

// Whether a name may be one component of a path: not empty, no separator ('/', '\'), no
// drive colon, no "..", no control character, and not ".".
bool Files_IsSafeName(const std::string& name);

// Where root 1 points; the default is "/media/floppy".
void Files_SetRemovableRoot(const std::string& folder);
std::string Files_RemovableRoot();

// Creates FILES12J in the current directory; true when it exists afterwards.
bool Files_CreateDataFolder();
// The data folder's absolute path, without a trailing separator.
std::string Files_DataFolderPath();
// Removes the temporary files that saves killed half-way left in the data folder and its
// show folders (names of the temporaries' own pattern only); answers how many went.
int Files_RemoveLeftTemporaries();

// Every save reports a file it could not write here: a box "File write error :" with the
// path (or `message` instead), or, while the quit collects them, onto its list.
void Files_ReportWriteError(const std::string& path, const std::string& message = {});
// The quit's collection: boxes are held back and the paths kept, until the end answers
// them, oldest first, each once. A begin while collecting goes on with the same list.
void Files_BeginCollectingWriteErrors();
std::vector<std::string> Files_EndCollectingWriteErrors();
bool Files_CollectingWriteErrors();
// A whole-show save tells its failure once, for the show: while it holds the reports, they
// are kept rather than shown or collected. The release answers the first one kept, with the
// error number of the moment it was reported (0 when there was none).
struct HeldWriteError {
  bool any = false;
  std::string path;
  std::string message;
  int error = 0;
};
void Files_HoldWriteErrors();
HeldWriteError Files_ReleaseWriteErrors();

// "PGE", "CFG", "LIB" or "12J" for types 0..3; another type answers the last extension
// given.
std::string Files_ExtensionOfType(int type);

// The show folder of `show` under the root (root 1: directly on the medium; else in the
// data folder), "" when refused.
std::string Files_ShowFolderPath(int root, const std::string& show);

// Whether the file `name` of the type exists in the show folder and opens for reading.
bool Files_ShowFileExists(int type, int root, const std::string& show, const std::string& name);

// Number of entries of the folder built from (root, folder, name) that match "*.pattern"
// (an empty pattern matches every entry), folders included, "." and ".." excluded. Names
// match without regard to case.
std::int16_t Files_CountFolderEntries(int root, const std::string& folder, const std::string& name,
                                      const std::string& pattern);

// Whether the name is a reserved device name, and whether it holds no character a typed
// file name may not hold; silent.
bool Files_IsReservedName(const std::string& name);
bool Files_IsTypedName(const std::string& name);

// 1 fine; 0 when the name is a reserved device name (message shown).
int Files_CheckReservedName(const std::string& name);

// 1 fine; 0 when the name holds a character a file name may not hold (message shown).
int Files_CheckTypedName(const std::string& name);

// ---- Plain files, without a sum ----

// A file opened by File_Open. A file opened for writing is a temporary that File_Close
// renames over its target, so a failed write leaves the previous file intact.
struct FileHandle {
  int read_fd = -1;
  fileio::AtomicFile out;
  bool valid() const { return read_fd >= 0 || out.IsOpen(); }
};

// read: opens for reading; else starts a new file that replaces path on File_Close.
bool File_Open(FileHandle& handle, const std::string& path, bool read);

// Closes the handle; a file being written is put in place. false when that fails (the
// error is shown and the previous file stays).
bool File_Close(FileHandle& handle, const std::string& path);

// Writes n bytes. On failure the error text is shown, the handle closed and invalid, the
// partial file dropped, and the result is false.
bool File_WriteChecked(FileHandle& handle, const void* buffer, std::size_t n, std::string path);

// Reads up to n bytes without a check; the count read.
std::size_t File_ReadRaw(FileHandle& handle, void* buffer, std::size_t n, const std::string& path);
