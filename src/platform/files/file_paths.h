// Paths for rewriting a file in place of the old one: joining their parts,
// following symbolic links to the file that is replaced, and putting a
// directory's entries on the disk.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

// The longest path a rewrite follows a symbolic link to.
inline constexpr std::size_t kPathMax = 4096;

// Joins the parts into out (kPathMax bytes); false, with errno set, when that is too long.
bool JoinPath(char* out, std::initializer_list<std::string_view> parts);
// The directory part of a path, with its slash; empty for the current directory.
std::string_view DirectoryOf(std::string_view path);
// Follows symbolic links from name to the file a rewrite replaces, which need
// not exist yet. False, with errno set, when the chain cannot be followed.
bool ResolveLinks(const char* name, char* out);
// Puts the entries of the directory path lies in on the disk; a failure is not reported.
void SyncDirectoryOf(const char* path);
