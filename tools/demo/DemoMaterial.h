#pragma once
// The demo material of the training program, drawn from the colour emoji font: a warm-up set
// and two exercises of three sets each. Every item is a double picture of two objects and a
// stimulus picture with one of them; the answer file names the missing one in Russian.
#include <string>
#include <vector>

struct TDemoObject {
  const char* Emoji;
  const char* Variants;  // accepted words, as the answer file holds them ("кот, кошка")
};

struct TDemoItem {
  TDemoObject Shown;    // on both pictures
  TDemoObject Missing;  // only on the double picture: the answer
  bool MissingOnLeft;
};

struct TDemoSet {
  std::string Folder;  // relative to the program folder, ending with "/"
  std::vector<TDemoItem> Items;
};

// The sets of the demo, the same on every call.
std::vector<TDemoSet> DemoSets();

// Writes every set (pictures and Набор.txt) under programFolder ("/"-terminated). A set
// folder that already holds a Набор.txt is left as it is. Needs a QGuiApplication.
// Returns the number of sets written.
int WriteDemoMaterial(const std::string& programFolder, int pictureWidth = 800,
                      int pictureHeight = 600);

// Writes the help document Описание.mht (an MHTML page with its pictures) when it is missing.
void WriteHelpDocument(const std::string& programFolder, const std::string& htmlTemplate);

// The menu backgrounds: calm pictures in the program folder that the administrator can
// choose in "Сменить фоновую картинку меню" (names as listed there, "*.jpg").
std::vector<std::string> MenuBackgroundNames();
// Draws them as JPEG files into programFolder ("/"-terminated), at the size of the main
// window's picture area unless told otherwise; a file of the same name that is already
// there is left as it is. Needs a QGuiApplication. Returns the number of pictures written.
int WriteMenuBackgrounds(const std::string& programFolder, int width = 355, int height = 552);
