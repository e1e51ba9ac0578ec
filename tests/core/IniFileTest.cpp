/*
 * Tests TIniFile on cp1251 files. Reads take integers, flags and strings by the rules of the
 * program's Config.ini. Section and key names match without regard to letter case, Cyrillic
 * included. Writes keep every line they do not touch, create a section when its first key is
 * written and add new keys to the end of their section. A batch must give exactly the bytes of the
 * same writes done one by one, and a refused write reports the path and leaves the old file whole.
 */
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "fixtures/TempFolder.h"
#include "fixtures/Texts.h"
#include "fixtures/Unprivileged.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"

// Blanks inside the brackets of "[ тест ПАМЯТИ ]" do not count, so the lookups by "Тест памяти"
// find it; "Скин=a=b" shows that only the first "=" separates key from value.
TEST(IniFile, ReadsValuesByTheRulesOfConfigIni) {
  TTempFolder dir;
  const std::string path = dir.WriteFile("Config.ini", IniBytes({
                                                           "[Меню]",
                                                           "Анкета=2",
                                                           "Пароль=yes",
                                                           "Заставка=0x0",
                                                           "Закрытие = $1F ",
                                                           "Появление=-3",
                                                           "Фон=  Зима.jpg  ",
                                                           "Скин=a=b",
                                                           "Пусто=",
                                                           "Hex=0XfF",
                                                           "Dollar=$",
                                                           "Big=2147483648",
                                                           "Min=-2147483648",
                                                           "AllBits=$FFFFFFFF",
                                                           "Float=1.5",
                                                           "Mixed=12ab",
                                                           "",
                                                           "[ тест ПАМЯТИ ]",
                                                           "ВРЕМЯ НАЧАЛА=7",
                                                           "Ёлка=1",
                                                           "[Другое]",
                                                           "Время начала=99",
                                                       }));
  TIniFile ini(path);

  struct IntCase {
    const char* section;
    const char* key;
    int def;
    int expected;
  };
  // Decimal 2147483648 lies beyond 32 bits and reads as the default, while $FFFFFFFF reads its 32
  // bits as -1, and -2147483648 itself is in range.
  const IntCase ints[] = {
      {"Меню", "Анкета", 0, 2},
      {"Меню", "Пароль", 1, 1},  // not a number: the default
      {"Меню", "Пароль", 7, 7},
      {"Меню", "Заставка", 1, 0},   // hexadecimal zero
      {"Меню", "Закрытие", 0, 31},  // blanks around the value and "$"
      {"Меню", "Появление", 10, -3},
      {"Меню", "Пусто", 5, 5},  // empty value: the default
      {"Меню", "Hex", 0, 255},
      {"Меню", "Dollar", 4, 4},  // a prefix without digits
      {"Меню", "Big", 6, 6},     // beyond 32 bits
      {"Меню", "Min", 0, -2147483647 - 1},
      {"Меню", "AllBits", 0, -1},
      {"Меню", "Float", 9, 9},
      {"Меню", "Mixed", 9, 9},
      {"Меню", "Нет такого", 3, 3},
      {"Нет такого", "Анкета", 3, 3},
      {"Тест памяти", "Время начала", 10, 7},  // names without regard to letter case
      {"ТЕСТ ПАМЯТИ", "ёЛКА", 0, 1},           // Ё and ё too
      {"Другое", "Время начала", 10, 99},      // the same key in another section
  };
  for (const auto& c : ints)
    EXPECT_EQ(ini.ReadInteger(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;

  struct BoolCase {
    const char* key;
    bool def;
    bool expected;
  };
  // ReadBool reads the number: 2 is true, 0 is false, and text that is not a number leaves the
  // default.
  const BoolCase bools[] = {
      {"Анкета", false, true},  // any non-zero number is true
      {"Пароль", true, true},   // "yes" keeps the default
      {"Пароль", false, false}, {"Заставка", true, false}, {"Нет такого", true, true},
  };
  for (const auto& c : bools) EXPECT_EQ(ini.ReadBool("Меню", c.key, c.def), c.expected) << c.key;

  struct StringCase {
    const char* key;
    const char* def;
    const char* expected;
  };
  const StringCase strings[] = {
      {"Фон", "", "Зима.jpg"},
      {"Скин", "", "a=b"},  // the text after the first "="
      {"Пусто", "x", ""},   // present but empty is not the default
      {"Нет", "580", "580"},
  };
  for (const auto& c : strings)
    EXPECT_EQ(ini.ReadString("Меню", c.key, c.def), c.expected) << c.key;
}

TEST(IniFile, MissingFileReadsAsEmptyAndLongValuesAreCut) {
  TTempFolder dir;
  // With no file, every read gives its default instead of throwing.
  TIniFile missing(dir / "Config.ini");
  EXPECT_EQ(missing.ReadString("Меню", "Набор", "580"), "580");
  EXPECT_EQ(missing.ReadInteger("Меню", "Появление", 10), 10);
  EXPECT_TRUE(missing.ReadBool("Меню", "Пароль", true));

  const std::string longValue(3000, '\xC6');  // "Ж" in cp1251
  TIniFile ini(dir.WriteFile("Long.ini", "[A]\r\nk=" + longValue + "\r\n"));
  // Of 3000 cp1251 bytes, the read keeps 2047 characters, and they convert back to the first 2047
  // bytes.
  const std::string read = ini.ReadString("A", "k", "");
  EXPECT_EQ(Utf8Length(read), 2047u);
  EXPECT_EQ(Utf8ToCp1251(read), longValue.substr(0, 2047));

  // LF-only line ends and a last line without an end read too.
  TIniFile lf(dir.WriteFile("Lf.ini", "[A]\nk=1\n[B]\nk=2"));
  EXPECT_EQ(lf.ReadInteger("A", "k", 0), 1);
  EXPECT_EQ(lf.ReadInteger("B", "k", 0), 2);
}

TEST(IniFile, TheSettingsWritesBuildTheFileInSectionOrder) {
  TTempFolder dir;
  // The file does not exist yet: the writes create it, each section appears at its first key, keys
  // follow in write order, and flags are written as 0 or 1.
  TIniFile ini(dir / "Config.ini");
  ini.WriteBool("Меню", "Анкета", false);
  ini.WriteBool("Меню", "Пароль", true);
  ini.WriteBool("Меню", "Заставка", true);
  ini.WriteBool("Меню", "Закрытие", false);
  ini.WriteInteger("Меню", "Появление", 10);
  ini.WriteBool("Тест памяти", "Сравнение", false);
  ini.WriteBool("Тест памяти", "Морфология", true);
  ini.WriteBool("Тест памяти", "Число_М/Е", false);
  ini.WriteBool("Тест памяти", "Суффиксы", false);
  ini.WriteBool("Тест памяти", "Прилагательные", true);
  ini.WriteInteger("Тест памяти", "Время начала", 10);
  ini.WriteInteger("Тест памяти", "Время Шаг", 10);
  ini.WriteBool("Тест памяти", "Индикация", false);
  ini.WriteBool("Тест памяти", "Редактирование", false);
  ini.WriteString("Меню", "Фон", "");
  ini.WriteString("Меню", "Скин", "BlueIce");

  const std::string expected = IniBytes({
      "[Меню]",
      "Анкета=0",
      "Пароль=1",
      "Заставка=1",
      "Закрытие=0",
      "Появление=10",
      "Фон=",
      "Скин=BlueIce",
      "[Тест памяти]",
      "Сравнение=0",
      "Морфология=1",
      "Число_М/Е=0",
      "Суффиксы=0",
      "Прилагательные=1",
      "Время начала=10",
      "Время Шаг=10",
      "Индикация=0",
      "Редактирование=0",
  });
  EXPECT_EQ(ReadWholeFile(dir / "Config.ini"), expected);

  // A second round of the same writes updates in place: the file stays the same but for the
  // changed values.
  ini.WriteInteger("Меню", "Появление", 15);
  // Names match without regard to case, and the rewritten line takes the key as this write spells
  // it, while the section header keeps its own spelling.
  ini.WriteString("ТЕСТ ПАМЯТИ", "ВРЕМЯ ШАГ", "3");
  std::string changed = expected;
  // The first "=10" in the file is Появление's line, which comes before both "Время" lines, so
  // only that line changes.
  changed.replace(changed.find("=10"), 3, "=15");
  const std::string step = Utf8ToCp1251("Время Шаг=10");
  changed.replace(changed.find(step), step.size(), Utf8ToCp1251("ВРЕМЯ ШАГ=3"));
  EXPECT_EQ(ReadWholeFile(dir / "Config.ini"), changed);
}

TEST(IniFile, WritesKeepWhatTheyDoNotTouch) {
  TTempFolder dir;
  const std::string path =
      dir.WriteFile("Config.ini", IniBytes({"; заметка", "[Меню]", "Набор=1234", "Фон=старый.jpg",
                                            "", "", "[Чужое]", "x=1"}) +
                                      Utf8ToCp1251("[Хвост]\r\ny=2"));
  TIniFile ini(path);
  // Replacing a key keeps its place and takes the new spelling; the leading comment and the other
  // sections stay byte for byte.
  ini.WriteString("меню", "ФОН", "Лес.jpg");
  // A new key goes right after the section's last key, before the blank lines that close the
  // section.
  ini.WriteString("Меню", "Скин", "Sand");
  // The last section ends without a line end, yet the new key must still land on a line of its
  // own.
  ini.WriteString("Хвост", "z", "3");
  EXPECT_EQ(ReadWholeFile(path),
            IniBytes({"; заметка", "[Меню]", "Набор=1234", "ФОН=Лес.jpg", "Скин=Sand", "", "",
                      "[Чужое]", "x=1", "[Хвост]", "y=2", "z=3"}));
  EXPECT_EQ(ini.ReadString("Меню", "Набор", ""), "1234");
}

// A batch gives the bytes that its keys written one by one, in the same order, would give:
// over a missing file, comments and other sections, names in another letter case, LF line
// ends, a last line without an end, blank lines before the next section.
TEST(IniFile, ABatchWritesWhatSingleWritesInTheSameOrderWould) {
  // The batch moves between sections, comes back to earlier ones, creates a section, writes a
  // value that holds a line break and writes Анкета twice.
  const std::vector<TIniValue> batch = {
      {"Меню", "Анкета", "1"},
      {"Меню", "Появление", "15"},
      {"Тест памяти", "Сравнение", "0"},
      {"Меню", "Фон", "Лес.jpg"},
      {"Новая", "k", "v"},
      {"Тест памяти", "Время Шаг", "3"},
      {"Меню", "Скин", "Sand\r\nx=1"},
      {"Меню", "Анкета", "0"},
  };
  const std::string cases[] = {
      "",
      "; заметка\r\n[Меню]\r\nНабор=1234\r\n Анкета = 2 \r\n\r\n\r\n[Чужое]\r\nФон=x\r\n"
      "[Тест памяти]\r\nВремя начала=5\r\n; конец",
      "[МЕНЮ]\r\nанкета=1\r\n[тест ПАМЯТИ]\r\nВРЕМЯ ШАГ=7\r\n",
      "[Меню]\nАнкета=1\n\n[Тест памяти]\nИндикация=1\n",
      "[Тест памяти]\r\nСравнение=1\r\n\r\n",
      "[Меню]",
  };
  for (const std::string& before : cases) {
    SCOPED_TRACE(before);
    TTempFolder dir;
    TIniFile one(dir / "one.ini"), all(dir / "all.ini");
    // In the empty case both files stay missing, so the writes must create them.
    if (!before.empty()) {
      dir.WriteFile("one.ini", Utf8ToCp1251(before));
      dir.WriteFile("all.ini", Utf8ToCp1251(before));
    }
    for (const TIniValue& v : batch) one.WriteString(v.Section, v.Key, v.Value);
    all.WriteValues(batch);
    EXPECT_EQ(ReadWholeFile(dir / "all.ini"), ReadWholeFile(dir / "one.ini"));
  }
}

TEST(IniFile, RefusedWriteReportsThePathAndLeavesTheOldFileWhole) {
  struct Case {
    const char* name;
    bool readOnlyFile;
    bool readOnlyFolder;
    bool missingFolder;
    bool blockedTemporary;  // the save's temporary name is taken by a folder: refused even for root
  };
  const Case cases[] = {
      {"read-only file", true, false, false, false},
      {"read-only folder", false, true, false, false},
      {"missing folder", false, false, true, false},
      {"blocked save", false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTempFolder dir;
    ::chmod(dir.Path().c_str(), 0755);
    // The temporary folder was opened to 0755 just above, so the unprivileged user can reach prog
    // inside it.
    const std::string folder = dir.MakeDir("prog");
    // In the missing-folder case Config.ini sits under a folder "нет" that is never created, so
    // there is no old file to check.
    const std::string path = c.missingFolder ? folder + "нет/Config.ini" : folder + "Config.ini";
    const std::string old = IniBytes({"[Меню]", "Анкета=1"});
    if (!c.missingFolder) dir.WriteFile("prog/Config.ini", old);
    // A read-only file in a folder that would let it be replaced.
    if (c.readOnlyFile) {
      ::chmod(path.c_str(), 0444);
      ::chmod(folder.c_str(), 0777);
    }
    // With mode 0555, no file can be created or renamed in the folder.
    if (c.readOnlyFolder) ::chmod(folder.c_str(), 0555);
    if (c.blockedTemporary) dir.MakeDir("prog/Config.ini.tmp~");

    TIniFile ini(path);
    // The single write runs first and the batch runs after it on the same object, so a refused
    // write must leave the object reading the old values as well.
    for (const bool batch : {false, true}) {
      SCOPED_TRACE(batch ? "batch" : "one key");
      const auto write = [&]() -> std::string {
        try {
          if (batch)
            ini.WriteValues({{"Меню", "Анкета", "0"}, {"Тест памяти", "Индикация", "1"}});
          else
            ini.WriteBool("Меню", "Анкета", false);
        } catch (const EInOutError& e) {
          return e.what();
        }
        return "no error";
      };
      // The permission cases run as an unprivileged user, because root would write past the modes;
      // a missing folder refuses anyone.
      const bool rights = c.readOnlyFile || c.readOnlyFolder;
      // The message is exactly "Unable to write to " followed by the path as given to TIniFile.
      EXPECT_EQ(rights ? AsNobody(write) : write(), "Unable to write to " + path);
      if (!c.missingFolder) {
        // After each refusal the file still holds its old bytes, Анкета still reads true, and no
        // temporary file is left behind.
        EXPECT_EQ(ReadWholeFile(path), old);
        EXPECT_TRUE(ini.ReadBool("Меню", "Анкета", false));
        EXPECT_FALSE(FileExists(path + ".tmp~"));
      }
    }
  }
}
