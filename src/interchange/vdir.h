// A vdir: a directory of iCalendar files, one item each, as vdirsyncer keeps it in step with a
// server. Items are written whole under a hidden temporary name and renamed into place, so that
// neither vdirsyncer nor an interrupted run ever sees half an item. Failures throw
// std::runtime_error naming the file and the reason.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace temporia {

// What tells a changed item from an unchanged one without reading it: inode, size and time of
// the last change. Every write by rename, ours and vdirsyncer's, gives the file a new inode.
using ItemTag = std::string;

// The items of the directory (files ending in .ics) by name. Hidden files, among them the
// temporary ones of a write, are not items.
std::unordered_map<std::string, ItemTag> ListItems(const std::string& directory);

// What writes cut short left behind: the temporary files of every item when path is a directory
// with a slash at its end, else those of the file path. The caller is the only one to write there.
void RemoveLeftovers(const std::string& path);

std::string ReadItem(const std::string& directory, const std::string& name);

// The tag of the item now in place.
ItemTag WriteItem(const std::string& directory, const std::string& name, std::string_view text);

// An item that is gone already is no failure.
void RemoveItem(const std::string& directory, const std::string& name);

// The items written since, and the removals, are on the disk when this returns.
void SyncItems(const std::string& directory, const std::vector<std::string>& written);

// Any other file replaced whole the same way, and on the disk when this returns.
void WriteFileAtomically(const std::string& path, std::string_view text);

}  // namespace temporia
