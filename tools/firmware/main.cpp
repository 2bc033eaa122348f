// The board firmware loader: started by hand or by deskora's system setup, with the program
// to start on close as its argument.
#include <filesystem>
#include <system_error>

#include "platform/present/present.h"
#include "tools/firmware/loader.h"

int main(int argc, char** argv) {
  // "../kavi/kavi.so" and "../DESKORA/deskora" are relative to the loader's own folder.
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) std::filesystem::current_path(self.parent_path(), ec);

  plat::ui::StartPresenter();
  const int code = Firmware_Main(argc, argv);
  plat::ui::StopPresenter();
  return code;
}
