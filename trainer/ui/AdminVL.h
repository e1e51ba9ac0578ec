#pragma once
#include <QWidget>

#include <string>
#include <vector>

#include "platform/core/DotNames.h"
#include "platform/qt/Controls.h"
#include "trainer/data/VarVL.h"

class QCheckBox;
class QGroupBox;
class QLayout;
class QRadioButton;
class QSlider;
class QLineEdit;
class QComboBox;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QKeyEvent;
class TIniFile;

// A spin edit whose editor is reachable, so the frame can follow every change of its text
// (also an emptied one) as it is typed. A number above its range can be typed: the track bar
// clamps it.
class TSpinEdit : public TDigitSpinBox {
public:
  using TDigitSpinBox::TDigitSpinBox;
  QLineEdit* Editor() const { return lineEdit(); }
};

// The administrator frame. Its controls are the program's live settings: other windows
// read them through FmAdmin when they need a setting.
//
// Works without the main window and without IniFile/UserFile too (then the controls keep
// their defaults), so other windows' tests can construct it alone.
class TFmAdmin : public QWidget {
public:
  explicit TFmAdmin(TSharedState& state, QWidget* parent = nullptr);

  // The program's shared state; the application owns it.
  TSharedState& State;
  ~TFmAdmin() override;
  void LoadSettings();
  void FillBackgroundList(const QString& folder);

  // Event handlers, callable directly.
  void sBitBtn2Click();  // OK
  void sBitBtn1Click();  // Отмена
  void TMaxChange();
  void TMinChange();
  void EStartChange();
  void EStepChange();
  void RFulClick();
  void CBScinChange();
  void BEditClick();

  // The users grid has one heading row (the table's header) and never fewer than 18 rows
  // with it, so at least 17 data rows.
  static constexpr int kGridRows = 18;

  QTabWidget* PageControl = nullptr;
  QCheckBox* ChAbout = nullptr;   // Меню/Заставка
  QCheckBox* ChClick = nullptr;   // Меню/Закрытие
  QSlider* Track = nullptr;       // Меню/Появление, 0..15
  QCheckBox* CPasword = nullptr;  // Меню/Пароль
  QLineEdit* EAPas = nullptr;     // Меню/Набор
  QComboBox* CBFon = nullptr;     // Меню/Фон
  QComboBox* CBScin = nullptr;    // Меню/Скин
  QCheckBox* ChEdit = nullptr;    // Тест памяти/Редактирование
  QCheckBox* CAnketa = nullptr;   // Меню/Анкета
  QTableWidget* GridUser = nullptr;
  QRadioButton* RFul = nullptr;   // Тест памяти/Сравнение
  QRadioButton* ROrfo = nullptr;  // Тест памяти/Морфология
  QCheckBox* ChEnd = nullptr;     // Тест памяти/Число_М/Е
  QCheckBox* ChSuff = nullptr;    // Тест памяти/Суффиксы
  QCheckBox* ChPril = nullptr;    // Тест памяти/Прилагательные
  QPushButton* BEdit = nullptr;
  QCheckBox* ChInfo = nullptr;  // Тест памяти/Индикация
  QSlider* TMax = nullptr;      // Тест памяти/Время начала, 0..20
  QSpinBox* EStart = nullptr;
  QSlider* TMin = nullptr;  // Тест памяти/Время Шаг, 0..20
  QSpinBox* EStep = nullptr;
  QPushButton* sBitBtn1 = nullptr;  // Отмена
  QPushButton* sBitBtn2 = nullptr;  // OK

protected:
  // The frame's OK and cancel buttons answer the keys as in a dialog: Enter presses OK (or
  // the push button that has the focus), Esc presses Отмена.
  void keyPressEvent(QKeyEvent* event) override;

private:
  // A setting of Config.ini with the control that holds it (the table is in AdminVL.cpp).
  struct TSetting;

  void BuildControls();
  QWidget* BuildGeneralPage();
  QGroupBox* BuildSplashBox(QWidget* page);
  QGroupBox* BuildAccessBox(QWidget* page);
  QWidget* BuildUsersPage();
  QWidget* BuildTestPage();
  QGroupBox* BuildComparisonBox(QWidget* page);
  QGroupBox* BuildSpeedBox(QWidget* page);
  QLayout* BuildButtonBar();
  void ConnectHandlers();
  void FillUsersGrid();
  // Puts one setting into its control: from `ini`, or its default where there is none.
  void LoadSetting(const TSetting& setting, const TIniFile* ini);
  void ApplyBackground(const std::string& name);
  void ApplySkin(const std::string& name);

  std::vector<TSetting> settings_;
};

extern TFmAdmin* FmAdmin;
