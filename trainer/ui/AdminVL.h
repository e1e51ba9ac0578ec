#pragma once
#include <QWidget>

#include "trainer/ui/DotNames.h"

class QCheckBox;
class QRadioButton;
class QSlider;
class QSpinBox;
class QLineEdit;
class QComboBox;
class QPushButton;
class QTableWidget;
class QTabWidget;

// The administrator frame. Its controls are the program's live settings: other windows
// read them through FmAdmin when they need a setting.
class TFmAdmin : public QWidget {
public:
  explicit TFmAdmin(QWidget* parent = nullptr);
  void LoadSettings();
  void FillBackgroundList(const QString& folder);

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
  QCheckBox* ChInfo = nullptr;    // Тест памяти/Индикация
  QSlider* TMax = nullptr;        // Тест памяти/Время начала, 0..20
  QSpinBox* EStart = nullptr;
  QSlider* TMin = nullptr;        // Тест памяти/Время Шаг, 0..20
  QSpinBox* EStep = nullptr;
  QPushButton* sBitBtn1 = nullptr;  // Отмена
  QPushButton* sBitBtn2 = nullptr;  // OK
};

extern TFmAdmin* FmAdmin;
