/*
 * Finds the executable's folder through the /proc/self/exe link, falls back to "." on error, and
 * adds a trailing slash.
 */
#include "platform/core/ProgramFolder.h"

#include <filesystem>
#include <system_error>

std::string ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  std::string folder = error ? "." : exe.parent_path().string();
  if (folder.back() != '/') folder += '/';
  return folder;
}
