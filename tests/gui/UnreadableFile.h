// Files and folders this thread may not use.
//
// A file that this thread cannot read, as a person's file without read
// permission is: mode 000, and for root, who reads anything, the thread's
// file-system user set to nobody while the scope lasts (which drops the
// permission override for file access on this thread only).
#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>

namespace pel_test {

class UnreadableFile {
 public:
  explicit UnreadableFile(const std::filesystem::path& file) : file_(file) {
    std::filesystem::permissions(file_, std::filesystem::perms::none);
    if (geteuid() == 0) setfsuid(kNobody);
  }
  ~UnreadableFile() {
    if (geteuid() == 0) setfsuid(0);
    std::error_code ignored;
    std::filesystem::permissions(file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 ignored);
  }
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  std::filesystem::path file_;
};

// A folder that this thread can list but not write to, as a folder of
// someone else's is: mode 0555, and for root the thread's file-system user
// set to nobody while the scope lasts.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const std::filesystem::path& folder) : folder_(folder) {
    using std::filesystem::perms;
    std::filesystem::permissions(folder_, perms::owner_read | perms::owner_exec | perms::group_read |
                                              perms::group_exec | perms::others_read | perms::others_exec);
    if (geteuid() == 0) setfsuid(kNobody);
  }
  ~UnwritableFolder() {
    if (geteuid() == 0) setfsuid(0);
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  std::filesystem::path folder_;
};

}  // namespace pel_test
