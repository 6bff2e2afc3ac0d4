#pragma once
// DOS file names on the host file system. The program names files the DOS way
// (8.3, any case, "DAT." for a name with an empty extension, "C:\DIR\NAME"
// paths, CP866 bytes); the host keeps UTF-8 names of any length and case.
// This maps one onto the other for the current host directory:
//  - matching is case-insensitive and a trailing dot means an empty extension;
//  - a new file gets the name as written, without the trailing dot;
//  - a directory search shows every host entry under an upper-case 8.3 name:
//    its own when it is a valid 8.3 name, otherwise a stable alias such as
//    LONGNA~1.DAT that opens the real file. The aliases depend only on the
//    names in the directory, so the same contents always give the same aliases.
// The host has no drives: the root of the host is drive C.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stabcrit::platform {

// The drive letter the host root is reported under, and its number (0 = A).
inline constexpr char HostDrive = 'C';
inline constexpr int HostDriveNumber = HostDrive - 'A';

// One entry of a host directory as a DOS directory search shows it.
struct DosEntry {
  std::string dosName;   // upper-case 8.3 name, CP866, with its dot when it has an extension
  std::string hostName;  // the name on disk, UTF-8
  bool isDirectory = false;
  bool readOnly = false;  // we may not write it
  bool hidden = false;    // the host name starts with '.'
  std::uint64_t size = 0;
  std::time_t mtime = 0;
};

// --- pure name rules -------------------------------------------------------

// Upper-cases a CP866 name for comparison and display: Latin and Cyrillic letters.
std::string dosUpperCase(std::string_view cp866Name);
bool sameDosName(std::string_view a, std::string_view b);

// "DAT." is the file DAT: trailing dots and blanks go.
std::string withoutTrailingDot(std::string_view dosName);

// The CP866 form of a host name, or nullopt when a character has no CP866 form
// (or the UTF-8 is malformed).
std::optional<std::string> hostNameToCp866(std::string_view hostName);

// The upper-case short name of a host name that is a valid 8.3 name: at most
// eight characters, at most one dot followed by one to three characters, no
// blanks, control characters or any of "*+,/:;<=>?[\]|.
std::optional<std::string> validShortName(std::string_view hostName);

// The alias of a host name under number n: "longname.data" with 1 gives
// "LONGNA~1.DAT". Characters DOS does not allow become '_'.
std::string aliasName(std::string_view hostName, int n);

// The DOS names of all entries of one directory, index-aligned with hostNames
// (in any order). Valid 8.3 names keep their upper-case form; the others, and
// a second name that folds to a name already taken, get aliases ~1, ~2 ... in
// host-name byte order, skipping names already in use.
std::vector<std::string> assignDosNames(const std::vector<std::string>& hostNames);

// DOS wildcard match of a pattern such as "*.DAT" or "????????.dat" against
// an 8.3 name: both are laid out as 8 + 3 characters padded with blanks, '*'
// fills the rest of its part with '?', and '?' matches any character or none.
bool dosWildcardMatch(std::string_view pattern, std::string_view dosName);

// A DOS path split into its parts: "C:\WORK\DAT." gives drive 'C', absolute,
// directories {"WORK"} and name "DAT.". '/' separates like '\'.
struct DosPath {
  std::optional<char> drive;  // upper case
  bool absolute = false;
  std::vector<std::string> directories;
  std::string name;  // empty when the path ends in a separator
};
DosPath splitDosPath(std::string_view dosPath);

// --- the host directory ----------------------------------------------------

// The entries of a host directory ("" for the current one), sorted by DOS
// name. An unreadable directory gives no entries.
std::vector<DosEntry> listHostDirectory(const std::filesystem::path& directory);

// The host path of an existing file or directory named by a DOS name or path
// relative to `base` ("" for the current directory). A name matches the exact
// host name first, then the DOS name (alias included), then the host name
// without regard to case. nullopt when there is none.
std::optional<std::filesystem::path> resolveDosName(std::string_view dosName, const std::filesystem::path& base = {});
// The same for a directory; "", "C:" and "." are the base itself, "\" the root.
std::optional<std::filesystem::path> resolveDosDirectory(std::string_view dosPath,
                                                         const std::filesystem::path& base = {});
// Where a new file of that name goes: its directory resolved as above, the
// name as written without the trailing dot. nullopt when the directory is
// missing or the name is empty or holds wildcards.
std::optional<std::filesystem::path> newFilePath(std::string_view dosName, const std::filesystem::path& base = {});
// The file a write to that name goes to: the existing entry if the name
// resolves (it may be a directory: the caller checks), else newFilePath.
std::optional<std::filesystem::path> targetFilePath(std::string_view dosName, const std::filesystem::path& base = {});

// The DOS form of a host directory as DOS reports the current directory: its
// components from the root, joined by '\', without drive and leading
// backslash ("" for the root). Each component is its real name in CP866 (an
// alias only when a DOS path cannot carry the name), so the path leads back to
// the same directory however its siblings change.
std::string dosDirectoryOf(const std::filesystem::path& hostDirectory);

// --- the program's data directory -------------------------------------------

// Where the program's data files (bucl2.bas) may be, in the order they are
// searched: $STABCRIT_DATA_DIR when it is an absolute path, share/stabcrit
// beside the running executable's bin/ (the build tree has one too), and the
// install prefix's share/stabcrit.
std::vector<std::filesystem::path> dataDirectories();
// The first data directory that holds the file (matched like any DOS name).
std::optional<std::filesystem::path> findDataFile(std::string_view dosName);
// True for a name of a file the program ships in its data directory
// (bucl2.bas): that name always means the shipped file, never one that
// someone left in the working directory.
bool isShippedDataFile(std::string_view dosName);

}  // namespace stabcrit::platform
