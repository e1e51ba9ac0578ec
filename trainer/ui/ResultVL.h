#pragma once
#include <QWidget>

#include <cstdint>

// The results view: tree, table, chart and exports, over the whole main window.
class TFmResult : public QWidget {
public:
  explicit TFmResult(QWidget* parent = nullptr);
  void FillTree();
};

extern TFmResult* FmResult;
// Exercise and set of the results node shown last (0 when none); the answers editor reads
// both and writes SelSet.
extern int32_t SelExercise;
extern int32_t SelSet;
