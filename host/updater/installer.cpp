/*
 * Installs an update by unpacking it beside the application folder and then exchanging the two
 * names. install_archive drives the order: refuse, clear old staging, unpack, check, clear the old
 * previous copy, swap. The steps before the swap leave the installed folder untouched, and a
 * failed one discards the new staging folder. State between calls lives in the file system: the
 * sibling names, and the marker file that remove_ours demands before it deletes a tree. After a
 * swap the old version keeps the previous name, where roll_back can restore it and
 * discard_previous or the next install deletes it.
 */
#include "installer.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace vorn::updater {
namespace fs = std::filesystem;
namespace {

struct ReaderDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriterDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};

std::string archive_message(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unknown archive error";
}

std::string errno_text(int error) { return std::generic_category().message(error); }

// A member path relative to the archive root, or empty when it would land outside.
fs::path safe_relative(std::string_view name) {
  if (name.empty() || name.front() == '/') return {};
  fs::path result;
  for (const auto& part : fs::path(name)) {
    // Refused even where it would cancel out, as in a/../b. Dots and the empty part a trailing
    // slash leaves are dropped, so ./bin/ gives bin, and ./ alone gives an empty path, which
    // extract_archive tells apart from a refusal.
    if (part == "..") return {};
    if (part.empty() || part == ".") continue;
    result /= part;
  }
  return result;
}

// A symlink target, taken relative to the link's folder, must stay inside the tree.
bool link_stays_inside(const fs::path& link, std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  // Counts folders below the root, starting with those that hold the link. For lib/a/x the count
  // starts at 2, so ../../y passes through 0 and is accepted, while a third .. gives -1. Testing
  // at each step also refuses a path that leaves the tree and comes back.
  int depth = 0;
  for (const auto& part : link.parent_path()) {
    if (!part.empty() && part != ".") ++depth;
  }
  for (const auto& part : fs::path(target)) {
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
  }
  return true;
}

Status check_installed_program(const fs::path& directory, const fs::path& executable) {
  const fs::path program = directory / executable;
  std::error_code error;
  const auto status = fs::status(program, error);
  if (error || !fs::is_regular_file(status)) {
    return Error{"the update archive does not contain `" + executable.string() + "`"};
  }
  if ((status.permissions() & fs::perms::owner_exec) == fs::perms::none) {
    return Error{"`" + executable.string() + "` in the update archive is not executable"};
  }
  return success();
}

// Removes a ".staging" or ".previous" sibling, but only one that carries the marker: anything
// else under that name belongs to someone else.
Status remove_ours(const fs::path& path) {
  std::error_code error;
  // Looks at the entry itself, so a dangling link counts as present. A missing path is success,
  // which lets callers clean up without asking first.
  if (!fs::exists(fs::symlink_status(path, error))) return success();
  if (!is_application_directory(path)) {
    return Error{"`" + path.string() + "` is in the way and is not a copy of this application"};
  }
  fs::remove_all(path, error);
  if (error) return Error{"cannot remove `" + path.string() + "`: " + error.message()};
  return success();
}

// Both names change in one step, so the installed path never stops naming a complete directory.
Status swap_in(const fs::path& staging, const fs::path& directory, const fs::path& previous) {
  // On success staging names the old version and directory the new one. The previous name must be
  // free by now, since a folder cannot be renamed onto one that has contents.
  if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, directory.c_str(), RENAME_EXCHANGE) == 0) {
    // Should this rename fail, the update is still in place and the old copy merely keeps the
    // staging name until the next cleanup.
    rename(staging.c_str(), previous.c_str());
    return success();
  }
  // These two codes mean the file system or the kernel lacks the exchange; any other error is
  // returned with nothing moved.
  if (errno != EINVAL && errno != ENOSYS) {
    return Error{"cannot swap in the update: " + errno_text(errno)};
  }
  // File systems without an exchanging rename: two renames, undone if the second fails.
  if (rename(directory.c_str(), previous.c_str()) != 0) {
    return Error{"cannot move the installed version aside: " + errno_text(errno)};
  }
  // Until this succeeds the installed path names nothing; the exchange above has no such gap.
  if (rename(staging.c_str(), directory.c_str()) != 0) {
    // Saved because the undoing rename may overwrite errno.
    const int error = errno;
    rename(previous.c_str(), directory.c_str());
    return Error{"cannot move the update into place: " + errno_text(error)};
  }
  return success();
}

}  // namespace

InstallLayout layout_of(const fs::path& program) {
  return InstallLayout{program.parent_path(), program.filename()};
}

Result<InstallLayout> running_layout() {
  std::error_code error;
  // The kernel keeps this link in step with renames, so after a swap the old program still running
  // finds itself under the previous name. install_refusal can then recognise the kept copy by its
  // suffix.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return Error{"cannot find the running program: " + error.message()};
  return layout_of(self);
}

// Neither test follows links, so a symlink to a marked folder is not accepted; remove_ours and
// roll_back depend on this before they delete or exchange anything.
bool is_application_directory(const fs::path& directory) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(directory, error)) &&
         fs::is_regular_file(fs::symlink_status(directory / kApplicationMarker, error));
}

Status mark_application_directory(const fs::path& directory) {
  const fs::path marker = directory / kApplicationMarker;
  std::error_code error;
  // A marker that is a symlink is refused, because the stream below would write through it to
  // another file.
  if (fs::exists(fs::symlink_status(marker, error)) &&
      !fs::is_regular_file(fs::symlink_status(marker, error))) {
    return Error{"`" + marker.string() + "` is not a file"};
  }
  std::ofstream out(marker, std::ios::binary | std::ios::trunc);
  out << "This folder is the application directory of Vorn: an update replaces all of it.\n";
  if (!out.flush()) return Error{"cannot write `" + marker.string() + "`"};
  return success();
}

std::optional<std::string> install_refusal(const InstallLayout& layout) {
  const fs::path& directory = layout.directory;
  const std::string name = directory.filename().string();
  for (const std::string_view suffix : {".previous", ".staging"}) {
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      // A relaunch that did not pick up the installed version: installing from here would
      // nest updates inside the kept copy.
      return "this program runs from `" + directory.string() +
             "`, a kept copy, not from the installed version; updates are off until the "
             "installed one is started";
    }
  }
  if (!is_application_directory(directory)) {
    return "this program runs from `" + directory.string() +
           "`, which is not an application directory of its own; the update must be installed "
           "by the package manager";
  }
  // The parent counts too: the staging folder is created in it, and the renames change its
  // entries.
  if (access(directory.c_str(), W_OK) != 0 || access(directory.parent_path().c_str(), W_OK) != 0) {
    return "`" + directory.string() +
           "` cannot be changed by this user; the update must be installed by the package "
           "manager";
  }
  for (const auto& sibling : {staging_directory(directory), previous_directory(directory)}) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(sibling, error)) && !is_application_directory(sibling)) {
      return "`" + sibling.string() +
             "` is in the way and is not a copy of this application; the update must be "
             "installed by the package manager";
    }
  }
  return std::nullopt;
}

fs::path staging_directory(const fs::path& directory) {
  fs::path path = directory;
  // Appends to the name, so /opt/app becomes /opt/app.staging in the same parent, ready for a
  // plain rename. With /= it would land inside the folder being replaced.
  path += ".staging";
  return path;
}

fs::path previous_directory(const fs::path& directory) {
  fs::path path = directory;
  path += ".previous";
  return path;
}

Status extract_archive(std::span<const std::uint8_t> bytes, const fs::path& target) {
  // libarchive refuses to write through symlinks; a linked prefix such as /tmp -> /private/tmp
  // must not count as one.
  std::error_code error;
  const fs::path destination = fs::canonical(target, error);
  if (error) return Error{"cannot unpack into `" + target.string() + "`: " + error.message()};
  std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
  std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
  if (!reader || !writer) return Error{"cannot start unpacking the update archive"};
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_tar(reader.get());
  archive_read_support_format_gnutar(reader.get());
  // libarchive's own guards stay on as a second line behind the checks below.
  // Absolute paths are what gets written (destination + checked member path), so only the ".."
  // and symlink guards apply.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return Error{"the update archive cannot be read: " + archive_message(reader.get())};
  }

  archive_entry* entry = nullptr;
  while (true) {
    const int next = archive_read_next_header(reader.get(), &entry);
    if (next == ARCHIVE_EOF) break;
    // libarchive's codes fall from OK through WARN to FAILED and FATAL, so this lets warnings pass
    // and stops on real failures.
    if (next < ARCHIVE_WARN) {
      return Error{"the update archive cannot be read: " + archive_message(reader.get())};
    }
    const char* raw_name = archive_entry_pathname(entry);
    const std::string name = raw_name ? raw_name : "";
    const fs::path relative = safe_relative(name);
    const auto type = archive_entry_filetype(entry);
    if (relative.empty()) {
      if (type == AE_IFDIR && !name.empty() && name.front() != '/' &&
          name.find("..") == std::string::npos) {
        continue;  // "./": the archive's root, which is the destination itself
      }
      return Error{"the update archive holds a path outside its folder: `" + name + "`"};
    }
    // A hard link names its target from the archive's root, not from its own folder, hence
    // safe_relative here and an absolute rewrite.
    if (const char* hardlink = archive_entry_hardlink(entry)) {
      const fs::path target = safe_relative(hardlink);
      if (target.empty()) {
        return Error{"the update archive links `" + name + "` outside its folder"};
      }
      archive_entry_set_hardlink(entry, (destination / target).c_str());
    } else if (type == AE_IFLNK) {
      // The target text is checked but not rewritten: being relative, it still holds after the
      // folder is renamed.
      const char* target = archive_entry_symlink(entry);
      if (!target || !link_stays_inside(relative, target)) {
        return Error{"the update archive links `" + name + "` outside its folder"};
      }
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      return Error{"the update archive holds a special file: `" + name + "`"};
    }
    archive_entry_set_pathname(entry, (destination / relative).c_str());
    if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
      return Error{"cannot unpack `" + name + "`: " + archive_message(writer.get())};
    }
    if (archive_entry_size(entry) > 0) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      int read = ARCHIVE_OK;
      // Each block carries its offset, so gaps in sparse files are kept. Even a warning while
      // reading ends the loop and is an error below.
      while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
        if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN) {
          return Error{"cannot unpack `" + name + "`: " + archive_message(writer.get())};
        }
      }
      if (read != ARCHIVE_EOF) {
        return Error{"the update archive cannot be read: " + archive_message(reader.get())};
      }
    }
    if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
      return Error{"cannot unpack `" + name + "`: " + archive_message(writer.get())};
    }
  }
  // Closing applies folder times and permissions that were held back while files were being
  // written; here even a warning fails the unpack.
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    return Error{"cannot finish unpacking: " + archive_message(writer.get())};
  }
  return success();
}

Status install_archive(std::span<const std::uint8_t> archive, const InstallLayout& layout) {
  const fs::path& directory = layout.directory;
  // A trailing slash leaves no filename and would put the sibling names inside the folder, as in
  // /opt/app/.staging.
  if (!directory.is_absolute() || !directory.has_filename() || directory == directory.root_path()) {
    return Error{"the install directory must be an absolute path to a folder"};
  }
  std::error_code error;
  if (!fs::is_directory(directory, error)) {
    return Error{"the install directory `" + directory.string() + "` does not exist"};
  }
  if (auto refusal = install_refusal(layout)) return Error{*refusal};
  const fs::path staging = staging_directory(directory);
  const fs::path previous = previous_directory(directory);

  // Leftovers of an interrupted attempt carry the marker: ours to clear.
  if (auto cleared = remove_ours(staging); !cleared) return cleared;
  fs::create_directory(staging, error);
  if (error) return Error{"cannot create `" + staging.string() + "`: " + error.message()};
  // The swap makes this the installed folder, so it takes over the mode of the current one.
  // Failure to set it does not stop the install.
  fs::permissions(staging, fs::status(directory).permissions(), error);

  // Deletes without the marker test, since this call created the folder itself. The removal error
  // is dropped so that the caller gets the first one.
  const auto discard_staging = [&] {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
  };
  // Marked before anything is unpacked, so an interrupted attempt is recognisably ours.
  if (auto marked = mark_application_directory(staging); !marked) {
    discard_staging();
    return marked;
  }
  if (auto unpacked = extract_archive(archive, staging); !unpacked) {
    discard_staging();
    return unpacked;
  }
  if (auto checked = check_installed_program(staging, layout.executable); !checked) {
    discard_staging();
    return checked;
  }
  // The archive may have brought its own marker (or something else by that name).
  if (auto marked = mark_application_directory(staging); !marked) {
    discard_staging();
    return marked;
  }
  // Left until the new version has passed its checks, so a bad archive does not cost the user the
  // older copy; swap_in then needs the name free.
  if (auto cleared = remove_ours(previous); !cleared) {
    discard_staging();
    return cleared;
  }
  if (auto swapped = swap_in(staging, directory, previous); !swapped) {
    discard_staging();
    return swapped;
  }
  return success();
}

// Staging is cleared as well because swap_in may leave the old version there when its last rename
// fails.
Status discard_previous(const fs::path& directory) {
  if (auto removed = remove_ours(previous_directory(directory)); !removed) return removed;
  return remove_ours(staging_directory(directory));
}

Status roll_back(const fs::path& directory) {
  const fs::path previous = previous_directory(directory);
  if (!is_application_directory(previous)) return Error{"there is no previous version to restore"};
  if (!is_application_directory(directory)) {
    return Error{"`" + directory.string() + "` is not an application directory"};
  }
  // The exchange happens in one step or not at all: on an error, including a file system without
  // it, both folders stay as they were.
  if (renameat2(AT_FDCWD, previous.c_str(), AT_FDCWD, directory.c_str(), RENAME_EXCHANGE) != 0) {
    return Error{"cannot restore the previous version: " + errno_text(errno)};
  }
  // What was installed now sits under the ".previous" name; it is the broken one, so it goes.
  return remove_ours(previous);
}

// The record lives inside the folder, so it must be written after roll_back; written earlier it
// would be deleted with the rejected version.
Status record_failed_update(const fs::path& directory, std::string_view version) {
  const fs::path record = directory / kFailedUpdateRecord;
  std::ofstream out(record, std::ios::binary | std::ios::trunc);
  out << version;
  if (!out.flush()) return Error{"cannot write `" + record.string() + "`"};
  return success();
}

std::optional<std::string> failed_update(const fs::path& directory) {
  std::ifstream in(directory / kFailedUpdateRecord, std::ios::binary);
  if (!in) return std::nullopt;
  std::string version;
  // Only the first line counts. A missing or empty file means no failed update.
  std::getline(in, version);
  if (version.empty()) return std::nullopt;
  return version;
}

}  // namespace vorn::updater
