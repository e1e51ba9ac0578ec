// tool: gui
// Lays out the demo material, the menu backgrounds and the help document in a program folder:
//   make_demo <program folder> <help page (HTML)>
// What is already there (a set with its Набор.txt, a picture of the same name, an
// Описание.mht) is left as it is.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Files.h"
#include "tools/demo/DemoMaterial.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_demo <program folder> <help page>\n");
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  std::string folder = argv[1];
  if (folder.empty() || folder.back() != '/') folder += '/';
  try {
    const int sets = WriteDemoMaterial(folder);
    const int backgrounds = WriteMenuBackgrounds(folder);
    WriteHelpDocument(folder, ReadWholeFile(argv[2]));
    std::printf("demo material: %d set(s) and %d menu background(s) written to %s\n", sets,
                backgrounds, folder.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
