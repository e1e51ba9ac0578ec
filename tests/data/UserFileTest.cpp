#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "fixtures/ErrorOf.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Bytes.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "trainer/data/FileVL.h"

namespace {

constexpr int64_t U = TUserRecord::Size;
constexpr int64_t H = TExerciseHeader::Size;
constexpr int64_t A = TAnswerRecord::Size;
const std::string kDamaged = "Файл с данными пользователей поврежден!";

TFixtureBlock Block(int32_t picturesPerSet, int answers, int firstItem = 1) {
  TFixtureBlock b{MakeHeader(picturesPerSet), {}};
  for (int i = 0; i < answers; ++i)
    b.Answers.push_back(MakeAnswer(firstItem + i, "ответ" + std::to_string(i), i % 2 == 0));
  return b;
}

// Анна: blocks of 3 and 0 answers; Борис: one block of 2; вера: no blocks.
std::vector<TFixtureUser> ThreeUsers() {
  return {
      {MakeUser("Анна", "1"), {Block(3, 3), Block(3, 0)}},
      {MakeUser("Борис"), {Block(2, 2, 10)}},
      {MakeUser("вера"), {}},
  };
}
constexpr int64_t kAnnaSize = U + H + 3 * A + H;
constexpr int64_t kBorisSize = U + H + 2 * A;

std::vector<std::string> Names(TUserFile& f) {
  std::vector<std::string> names;
  f.GetUserNames(names);
  return names;
}

std::string Field(const std::string& bytes, int64_t at, int64_t n) {
  return bytes.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(n));
}

uint8_t* Raw(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Records

TEST(UserRecords, FieldsSitAtTheirOffsets) {
  // Records laid out by hand at the offsets of the file format, then decoded and encoded.
  std::string u(U, '\0');
  PutShortString(Raw(u) + 0, 30, "Имя");
  PutShortString(Raw(u) + 31, 20, "пароль");
  PutInt32LE(Raw(u) + 52, 42);
  PutInt32LE(Raw(u) + 56, 7);
  const char* texts[] = {"высшее", "инженер", "нет", "редко", "да", "нет", "никогда"};
  for (int i = 0; i < 7; ++i) PutShortString(Raw(u) + 60 + 31 * i, 30, texts[i]);
  const TUserRecord user = DecodeUser(Raw(u));
  EXPECT_EQ(user.Name, "Имя");
  EXPECT_EQ(user.Password, "пароль");
  EXPECT_EQ(user.Age, 42);
  EXPECT_EQ(user.ExerciseCount, 7);
  const std::string decoded[] = {user.Education, user.Profession,    user.Smoking,     user.Alcohol,
                                 user.Sport,     user.TrainedBefore, user.BrainDisease};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(decoded[i], texts[i]) << i;
  EXPECT_EQ(UserBytes(user), u);

  std::string h(H, '\0');
  PutInt32LE(Raw(h) + 0, 12);
  PutInt32LE(Raw(h) + 4, 10);
  PutShortString(Raw(h) + 16, 20, "14.12.2026 9:05:00");
  const TExerciseHeader header = DecodeHeader(Raw(h));
  EXPECT_EQ(header.AnswerCount, 12);
  EXPECT_EQ(header.PicturesPerSet, 10);
  EXPECT_EQ(header.Started, "14.12.2026 9:05:00");
  EXPECT_EQ(HeaderBytes(header), h);

  std::string a(A, '\0');
  PutShortString(Raw(a) + 0, 30, "01.jpg");
  PutShortString(Raw(a) + 31, 30, "02.jpg");
  PutInt32LE(Raw(a) + 64, 57);
  PutInt32LE(Raw(a) + 68, -3);
  PutInt32LE(Raw(a) + 72, 4);
  PutShortString(Raw(a) + 76, 30, "кошка");
  a[107] = 1;
  const TAnswerRecord answer = DecodeAnswer(Raw(a));
  EXPECT_EQ(answer.DoublePicture, "01.jpg");
  EXPECT_EQ(answer.StimulusPicture, "02.jpg");
  EXPECT_EQ(answer.AnswerTime, 57);
  EXPECT_EQ(answer.ShowTime, -3);
  EXPECT_EQ(answer.ItemNo, 4);
  EXPECT_EQ(answer.AnswerText, "кошка");
  EXPECT_TRUE(answer.Correct);
  EXPECT_EQ(AnswerBytes(answer), a);
}

TEST(UserRecords, TextFieldsAreCutAndReadersIgnoreWhatIsBeyondTheLength) {
  struct Case {
    const char* what;
    std::string stored;    // the value encoded into Name (capacity 30)
    uint8_t lengthByte;    // 0: keep what encoding wrote
    std::string expected;  // the value read back
  };
  const std::string thirty(30, 'x');
  const std::string cyr31 = "абвгдеёжзийклмнопрстуфхцчшщъыэюя";
  const Case cases[] = {
      {"exactly the capacity", thirty, 0, thirty},
      {"one too long is cut", thirty + "y", 0, thirty},
      {"Cyrillic is one byte a letter", cyr31, 0, "абвгдеёжзийклмнопрстуфхцчшщъыэ"},
      {"letters cp1251 lacks become ?", "日本", 0, "??"},
      {"length byte above capacity", thirty, 200, thirty},
      {"shorter length hides the rest", "Петров", 3, "Пет"},
  };
  for (const Case& c : cases) {
    TUserRecord r;
    r.Name = c.stored;
    std::string bytes = UserBytes(r);
    if (c.lengthByte) bytes[0] = static_cast<char>(c.lengthByte);
    EXPECT_EQ(DecodeUser(Raw(bytes)).Name, c.expected) << c.what;
  }
}

TEST(UserRecords, AnyNonZeroCorrectByteIsTrue) {
  for (int b : {0, 1, 2, 0x80, 0xFF}) {
    std::string bytes = AnswerBytes(MakeAnswer(1, "x", false));
    bytes[107] = static_cast<char>(b);
    EXPECT_EQ(DecodeAnswer(Raw(bytes)).Correct, b != 0) << b;
  }
}

// ---------------------------------------------------------------------------------------
// Looking users up

TEST(UserFile, GetUserNamesAppendsInStoreOrderAndLeavesCursorAtEnd) {
  TUserFile f;
  f.LoadFromBytes(BuildUsersDat(ThreeUsers()));
  std::vector<std::string> names{"Администратор", "Новый пользователь"};
  f.GetUserNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Администратор", "Новый пользователь", "Анна", "Борис",
                                             "вера"}));
  EXPECT_EQ(f.Position(), f.Size());
}

TEST(UserFile, FindUserMatchesWholeNameExactly) {
  const std::string longName = "Константин Константинопольский";  // 30 letters
  std::vector<TFixtureUser> users = ThreeUsers();
  users.push_back({MakeUser(longName + "ович"), {}});  // stored cut to 30
  users.push_back({MakeUser("Анна", "второй"), {}});   // same name again
  TUserFile f;
  f.LoadFromBytes(BuildUsersDat(users));
  const int64_t longAt = kAnnaSize + kBorisSize + U;
  struct Case {
    std::string name;
    bool found;
    int64_t at;
  } cases[] = {
      {"Анна", true, 0},  // the first of two
      {"Борис", true, kAnnaSize}, {"вера", true, kAnnaSize + kBorisSize},
      {"Вера", false, 0},  // case counts
      {"Ann", false, 0},          {"Анн", false, 0},
      {"Анна ", false, 0},        {"", false, 0},
      {longName, true, longAt},   {longName + "ович", false, 0},
  };
  for (const Case& c : cases) {
    f.SetPosition(123);
    EXPECT_EQ(f.FindUser(c.name), c.found) << c.name;
    EXPECT_EQ(f.Position(), c.found ? c.at : f.Size()) << c.name;
  }
}

TEST(UserFile, ReadUserLeavesCursorOnFirstHeaderOrRaises) {
  TUserFile f;
  f.LoadFromBytes(BuildUsersDat(ThreeUsers()));
  TUserRecord r;
  f.ReadUser("Борис", r);
  EXPECT_EQ(r.Name, "Борис");
  EXPECT_EQ(r.ExerciseCount, 1);
  EXPECT_EQ(f.Position(), kAnnaSize + U);
  TExerciseHeader h;
  f.ReadExerciseHeader(h);
  EXPECT_EQ(h.AnswerCount, 2);
  EXPECT_EQ(h.PicturesPerSet, 2);
  TAnswerRecord a;
  f.ReadAnswer(a);
  EXPECT_EQ(a.ItemNo, 10);
  EXPECT_EQ(f.Position(), kAnnaSize + U + H + A);

  f.ReadUser("вера", r);  // no blocks: cursor at the end
  EXPECT_EQ(f.Position(), f.Size());

  EXPECT_EQ(ErrorOf([&] { f.ReadUser("Глеб", r); }), "Пользователь Глеб в файле не найден!");
}

TEST(UserFile, ReadNextUserWalksAllUsersThenStops) {
  TUserFile f;
  f.LoadFromBytes(BuildUsersDat(ThreeUsers()));
  f.SetPosition(77);
  f.Rewind();
  std::vector<std::string> seen;
  std::vector<int64_t> positions;
  TUserRecord r;
  while (f.ReadNextUser(r)) {
    seen.push_back(r.Name);
    positions.push_back(f.Position());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Анна", "Борис", "вера"}));
  EXPECT_EQ(positions, (std::vector<int64_t>{kAnnaSize, kAnnaSize + kBorisSize, f.Size()}));
  EXPECT_EQ(r.Name, "вера");  // the failed call left the record alone
  EXPECT_EQ(f.Position(), f.Size());

  TUserFile empty;
  empty.Rewind();
  EXPECT_FALSE(empty.ReadNextUser(r));
  EXPECT_EQ(empty.Position(), 0);
}

// ---------------------------------------------------------------------------------------
// Changing users

TEST(UserFile, AddUserAppendsEvenADuplicateName) {
  TUserFile f;
  f.AddUser(MakeUser("Анна"));
  EXPECT_EQ(f.Position(), U);
  f.AddUser(MakeUser("Анна", "второй"));
  EXPECT_EQ(f.Position(), 2 * U);
  EXPECT_EQ(f.Bytes(), BuildUsersDat({{MakeUser("Анна"), {}}, {MakeUser("Анна", "второй"), {}}}));
  TUserRecord r;
  f.ReadUser("Анна", r);
  EXPECT_EQ(r.Password, "");
}

TEST(UserFile, WriteUserReplacesInPlaceOrRaisesAndWritesNothing) {
  std::vector<TFixtureUser> users = ThreeUsers();
  TUserFile f;
  f.LoadFromBytes(BuildUsersDat(users));

  TUserRecord r;
  f.ReadUser("Борис", r);
  r.Age = 33;
  r.Profession = "врач";
  f.WriteUser(r);
  EXPECT_EQ(f.Position(), kAnnaSize + U);
  users[1].Record = r;
  EXPECT_EQ(f.Bytes(), BuildUsersDat(users));

  // A lookup name renames.
  r.Name = "Борис Петрович";
  f.WriteUser(r, "Борис");
  EXPECT_EQ(f.Position(), kAnnaSize + U);
  users[1].Record = r;
  EXPECT_EQ(f.Bytes(), BuildUsersDat(users));

  // A record whose name is too long is looked up as it is stored.
  TUserRecord longOne = MakeUser(std::string(30, 'L'));
  f.AddUser(longOne);
  longOne.Name += "+tail";
  longOne.Age = 9;
  f.WriteUser(longOne);
  f.ReadUser(std::string(30, 'L'), r);
  EXPECT_EQ(r.Age, 9);

  const std::string before = f.Bytes();
  for (const auto& [name, lookup] : std::vector<std::pair<std::string, std::string>>{
           {"Глеб", ""}, {"Анна", "Борис"}, {"Анна", "анна"}}) {
    TUserRecord other = MakeUser(name);
    EXPECT_EQ(ErrorOf([&] { f.WriteUser(other, lookup); }), "Пользователь в файле не найден!");
    EXPECT_EQ(f.Bytes(), before);
  }
}

TEST(UserFile, DeleteUserCutsTheWholeUserBlock) {
  for (int victim = 0; victim < 3; ++victim) {
    std::vector<TFixtureUser> users = ThreeUsers();
    TUserFile f;
    f.LoadFromBytes(BuildUsersDat(users));
    const std::string name = users[victim].Record.Name;
    f.DeleteUser(name);
    users.erase(users.begin() + victim);
    EXPECT_EQ(f.Bytes(), BuildUsersDat(users)) << name;
    EXPECT_EQ(f.Position(), f.Size()) << name;
    EXPECT_FALSE(f.FindUser(name));
  }

  TUserFile f;
  f.LoadFromBytes(BuildUsersDat(ThreeUsers()));
  EXPECT_EQ(ErrorOf([&] { f.DeleteUser("Глеб"); }), "Пользователь Глеб в файле не найден!");
  EXPECT_EQ(f.Bytes(), BuildUsersDat(ThreeUsers()));

  // A duplicate name: the first one goes.
  std::vector<TFixtureUser> twins = {{MakeUser("Анна", "1"), {Block(2, 1)}},
                                     {MakeUser("Анна", "2"), {}}};
  f.LoadFromBytes(BuildUsersDat(twins));
  f.DeleteUser("Анна");
  EXPECT_EQ(f.Bytes(), BuildUsersDat({twins[1]}));
}

// ---------------------------------------------------------------------------------------
// Exercise blocks and answers

TEST(UserFile, SkipExercisesMovesOverBlocksUpToAThousand) {
  std::vector<TFixtureUser> users = {{MakeUser("Много"), {}}, {MakeUser("После"), {}}};
  for (int i = 0; i < 1001; ++i) users[0].Blocks.push_back(Block(1, i % 3));
  const std::string bytes = BuildUsersDat(users);
  const int64_t afterAll = static_cast<int64_t>(bytes.size()) - U;
  // The position behind the first n blocks.
  auto behind = [&](int n) {
    int64_t at = U;
    for (int i = 0; i < n; ++i) at += H + (i % 3) * A;
    return at;
  };
  struct Case {
    int32_t count;
    int64_t expected;
    bool message;
  } cases[] = {
      {0, U, false},
      {-5, U, false},
      {1, behind(1), false},
      {3, behind(3), false},
      {1000, behind(1000), false},
      {1001, U, true},
      {2000000000, U, true},
  };
  for (const Case& c : cases) {
    TScopedRecordingSink sink;
    TUserFile f;
    f.LoadFromBytes(bytes);
    f.SetPosition(U);
    f.SkipExercises(c.count);
    EXPECT_EQ(f.Position(), c.expected) << c.count;
    EXPECT_EQ(sink.Texts(),
              c.message ? std::vector<std::string>{kDamaged} : std::vector<std::string>{})
        << c.count;
  }
  // A user with 1001 blocks is damage to every scan: the blocks are not skipped and the
  // message comes once, however often the store is scanned afterwards.
  TScopedRecordingSink sink;
  TUserFile f;
  f.LoadFromBytes(bytes);
  EXPECT_EQ(behind(1001), afterAll);
  EXPECT_TRUE(f.FindUser("Много"));
  EXPECT_EQ(Names(f).front(), "Много");
  EXPECT_FALSE(f.FindUser("Нет такого"));
  EXPECT_EQ(f.Position(), f.Size());
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{kDamaged});
  f.LoadFromBytes(bytes);
  f.FindUser("Нет такого");
  EXPECT_EQ(sink.Texts().size(), 2u);
}

TEST(UserFile, ADirectSkipOfMoreThanAThousandBlocksIsReportedAtEveryCall) {
  // Мало has two blocks; Много claims 1001, which every scan meets.
  std::vector<TFixtureUser> users = {{MakeUser("Мало"), {Block(1, 1), Block(1, 0)}},
                                     {MakeUser("Много"), {}}};
  std::string bytes = BuildUsersDat(users);
  PutInt32At(bytes, static_cast<std::size_t>(U + H + A + H + 56), 1001);
  TScopedRecordingSink sink;
  TUserFile f;
  f.LoadFromBytes(bytes);
  const std::vector<std::string> one{kDamaged};
  for (int call = 1; call <= 3; ++call) {
    f.SetPosition(U);
    f.SkipExercises(1001);
    EXPECT_EQ(f.Position(), U);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>(static_cast<std::size_t>(call), kDamaged));
  }
  // Scans over the stored count still report it once for the loaded store, before or after
  // a direct call, and a direct call within the limit says nothing.
  sink.Clear();
  f.LoadFromBytes(bytes);
  f.FindUser("Нет такого");
  f.FindUser("Нет такого");
  EXPECT_EQ(sink.Texts(), one);
  f.SetPosition(U);
  f.SkipExercises(1001);
  EXPECT_EQ(sink.Texts().size(), 2u);
  Names(f);
  EXPECT_EQ(sink.Texts().size(), 2u);
  f.SetPosition(U);
  f.SkipExercises(2);
  EXPECT_EQ(f.Position(), U + H + A + H);
  EXPECT_EQ(sink.Texts().size(), 2u);
}

TEST(UserFile, AddExerciseInsertsBehindTheUsersLastBlock) {
  for (int who = 0; who < 3; ++who) {
    std::vector<TFixtureUser> users = ThreeUsers();
    TUserFile f;
    f.LoadFromBytes(BuildUsersDat(users));
    TUserRecord r;
    f.ReadUser(users[who].Record.Name, r);
    const int32_t count = r.ExerciseCount;
    const TExerciseHeader header = MakeHeader(5, "15.12.2026 8:00:00");
    f.AddExercise(r, header);
    EXPECT_EQ(r.ExerciseCount, count + 1);
    users[who].Blocks.push_back({header, {}});
    EXPECT_EQ(f.Bytes(), BuildUsersDat(users)) << who;
    // The cursor is on the new header, so answers can follow at once.
    TExerciseHeader read;
    f.ReadExerciseHeader(read);
    EXPECT_EQ(read.PicturesPerSet, 5);
    EXPECT_EQ(read.Started, "15.12.2026 8:00:00");
    for (const TFixtureUser& u : users) EXPECT_TRUE(f.FindUser(u.Record.Name));
  }

  TUserFile f;
  f.LoadFromBytes(BuildUsersDat(ThreeUsers()));
  TUserRecord ghost = MakeUser("Глеб");
  EXPECT_EQ(ErrorOf([&] { f.AddExercise(ghost, MakeHeader(3)); }),
            "Пользователь в файле не найден!");
  EXPECT_EQ(ghost.ExerciseCount, 1);
  EXPECT_EQ(f.Bytes(), BuildUsersDat(ThreeUsers()));
}

TEST(UserFile, AddAnswerAppendsInCallOrderAndStaysOnTheHeader) {
  std::vector<TFixtureUser> users = ThreeUsers();
  TUserFile f;
  f.LoadFromBytes(BuildUsersDat(users));
  TUserRecord anna;
  f.ReadUser("Анна", anna);
  f.AddExercise(anna, MakeHeader(2));
  const int64_t headerAt = f.Position();
  EXPECT_EQ(headerAt, kAnnaSize);
  const TAnswerRecord first = MakeAnswer(1, "дом", true), second = MakeAnswer(2, "", false, 0);
  f.AddAnswer(first);
  EXPECT_EQ(f.Position(), headerAt);
  f.AddAnswer(second);
  EXPECT_EQ(f.Position(), headerAt);
  users[0].Blocks.push_back({MakeHeader(2), {first, second}});
  EXPECT_EQ(f.Bytes(), BuildUsersDat(users));

  // A later set: SeekLastExercise finds the block again, behind Анна's older blocks.
  f.SeekLastExercise("Анна");
  EXPECT_EQ(f.Position(), headerAt);
  const TAnswerRecord third = MakeAnswer(1, "лес", true);
  f.AddAnswer(third);
  users[0].Blocks.back().Answers.push_back(third);
  EXPECT_EQ(f.Bytes(), BuildUsersDat(users));

  // Into Борис's only block, with a user behind it.
  f.SeekLastExercise("Борис");
  f.AddAnswer(third);
  users[1].Blocks.back().Answers.push_back(third);
  EXPECT_EQ(f.Bytes(), BuildUsersDat(users));
}

TEST(UserFile, SeekLastExerciseCases) {
  TUserFile f;
  f.LoadFromBytes(BuildUsersDat(ThreeUsers()));
  f.SeekLastExercise("Анна");
  EXPECT_EQ(f.Position(), U + H + 3 * A);
  f.SeekLastExercise("вера");  // no blocks: directly after the record
  EXPECT_EQ(f.Position(), kAnnaSize + kBorisSize + U);
  EXPECT_EQ(ErrorOf([&] { f.SeekLastExercise("Глеб"); }), "Пользователь Глеб в файле не найден!");
}

TEST(UserFile, CorrectAnswerRewritesTheNamedAnswerOnly) {
  // Exercise 2 of Анна: 25 answers with 10 pictures per set; answer 11 is set 2, place 0.
  auto build = [](int32_t timeOf11) {
    TFixtureBlock big = Block(10, 25);
    big.Answers[10].AnswerTime = timeOf11;
    return std::vector<TFixtureUser>{{MakeUser("Анна"), {Block(3, 3), big}},
                                     {MakeUser("Борис"), {Block(2, 2)}}};
  };
  {
    std::string expected = BuildUsersDat(build(40));
    TUserFile f;
    f.LoadFromBytes(expected);
    // Only the text field (length and letters) and the flag of answer 11 change; the old
    // text's tail stays behind the new length, as in any record buffer.
    auto corrected = [&](int64_t at, const std::string& text) {
      PutShortString(Raw(expected) + at + 76, 30, text);
      expected[static_cast<std::size_t>(at + 107)] = 1;
    };
    const int64_t answers = U + H + 3 * A + H;
    EXPECT_TRUE(f.CorrectAnswer("Анна", "кот", 2, 2, 0));
    EXPECT_EQ(f.Position(), answers + 10 * A + A);
    corrected(answers + 10 * A, "кот");
    EXPECT_EQ(f.Bytes(), expected);
    f.SetPosition(answers + 10 * A);
    TAnswerRecord a;
    f.ReadAnswer(a);
    EXPECT_EQ(a.AnswerText, "кот");
    EXPECT_TRUE(a.Correct);
    EXPECT_EQ(a.ItemNo, 11);

    // Set 3, place 4 is answer 25; the new text is cut to 30 letters.
    EXPECT_TRUE(f.CorrectAnswer("Анна", std::string(35, 'z'), 2, 3, 4));
    corrected(answers + 24 * A, std::string(30, 'z'));
    EXPECT_EQ(f.Bytes(), expected);
  }
  {
    const std::string bytes = BuildUsersDat(build(0));
    TUserFile f;
    f.LoadFromBytes(bytes);
    EXPECT_FALSE(f.CorrectAnswer("Анна", "кот", 2, 2, 0));
    EXPECT_EQ(f.Position(), U + H + 3 * A + H + 10 * A);
    EXPECT_EQ(f.Bytes(), bytes);
    EXPECT_EQ(ErrorOf([&] { f.CorrectAnswer("Глеб", "кот", 1, 1, 0); }),
              "Пользователь Глеб в файле не найден!");
  }
}

TEST(UserFile, CorrectAnswerOutsideTheBlockWritesNothing) {
  // Анна: block 1 has 3 answers (3 per set), block 2 has none; Борис follows.
  const std::string bytes = BuildUsersDat(ThreeUsers());
  struct Case {
    int32_t exercise, set, place;
  } cases[] = {
      {0, 1, 0},          {-1, 1, 0},
      {3, 1, 0},  // no such block (3 would read Борис's)
      {1, 2, 0},          {1, 1, 3},
      {1, 0, 0},                      // past the block's answers, before its first
      {1, 1, -1},         {2, 1, 0},  // the empty block
      {1, 1, 2147483647}, {1, -2147483647, 0},
  };
  for (const Case& c : cases) {
    TUserFile f;
    f.LoadFromBytes(bytes);
    EXPECT_FALSE(f.CorrectAnswer("Анна", "x", c.exercise, c.set, c.place))
        << c.exercise << " " << c.set << " " << c.place;
    EXPECT_EQ(f.Bytes(), bytes);
    EXPECT_LE(f.Position(), f.Size());
  }
}

// ---------------------------------------------------------------------------------------
// Whole store

namespace {

// A store as another writer may have left it: stale characters after the used lengths and
// non-zero padding and reserved bytes everywhere.
std::string StaleStore() {
  std::string bytes = BuildUsersDat(ThreeUsers());
  // Fill the unused bytes of every text field and the padding with a pattern, walking the
  // records as the format lays them out.
  auto smear = [&](int64_t at, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
      bytes[static_cast<std::size_t>(at + i)] = static_cast<char>(0xA0 + i % 17);
  };
  auto text = [&](int64_t at, int capacity) {
    const int used = static_cast<uint8_t>(bytes[static_cast<std::size_t>(at)]);
    smear(at + 1 + used, capacity - used);
  };
  int64_t at = 0;
  while (at < static_cast<int64_t>(bytes.size())) {
    const int32_t blocks = GetInt32LE(Raw(bytes) + at + 56);
    text(at, 30);
    text(at + 31, 20);
    for (int i = 0; i < 7; ++i) text(at + 60 + 31 * i, 30);
    smear(at + 277, 3);
    at += U;
    for (int b = 0; b < blocks; ++b) {
      const int32_t answers = GetInt32LE(Raw(bytes) + at);
      smear(at + 8, 8);
      text(at + 16, 20);
      smear(at + 37, 3);
      at += H;
      for (int k = 0; k < answers; ++k) {
        text(at, 30);
        text(at + 31, 30);
        smear(at + 62, 2);
        text(at + 76, 30);
        at += A;
      }
    }
  }
  return bytes;
}

}  // namespace

TEST(UserFile, UnchangedStoreSavesByteForByte) {
  TTempFolder dir;
  const std::string original = StaleStore();
  ASSERT_NE(original, BuildUsersDat(ThreeUsers()));
  const std::string path = dir.WriteFile("Users.dat", original);
  TUserFile f;
  f.LoadFromFile(path);
  EXPECT_EQ(f.Position(), 0);
  EXPECT_EQ(f.Size(), static_cast<int64_t>(original.size()));
  // Reading leaves the bytes alone, stale ones included.
  EXPECT_EQ(Names(f), (std::vector<std::string>{"Анна", "Борис", "вера"}));
  TUserRecord r;
  f.ReadUser("Анна", r);
  EXPECT_EQ(r.Password, "1");
  f.SeekLastExercise("Борис");
  TExerciseHeader h;
  f.ReadExerciseHeader(h);
  EXPECT_EQ(h.Started, "14.12.2026 10:00:00");
  f.SaveToFile(path);
  EXPECT_EQ(ReadWholeFile(path), original);
}

TEST(UserFile, ChangesKeepTheOtherStoredBytes) {
  const std::string original = StaleStore();
  TUserFile f;
  f.LoadFromBytes(original);
  // An answer to Борис's block changes its count and inserts the record; nothing else moves.
  f.SeekLastExercise("Борис");
  const TAnswerRecord added = MakeAnswer(3, "сад", true);
  f.AddAnswer(added);
  std::string expected = original;
  PutInt32At(expected, kAnnaSize + U, 3);
  expected.insert(kAnnaSize + U + H + 2 * A, AnswerBytes(added));
  EXPECT_EQ(f.Bytes(), expected);

  // A correction changes the answer text and flag; the stale rest of the record stays.
  ASSERT_TRUE(f.CorrectAnswer("Анна", "да", 1, 1, 1));
  const int64_t q = U + H + A;
  EXPECT_EQ(Field(f.Bytes(), q, 76), Field(expected, q, 76));
  EXPECT_EQ(Field(f.Bytes(), q + 76, 3), "\x02\xE4\xE0");
  EXPECT_EQ(Field(f.Bytes(), q + 79, 28), Field(expected, q + 79, 28));
  EXPECT_EQ(f.Bytes()[q + 107], 1);
}

TEST(UserFile, FilesThatAreMissingOrEmpty) {
  TTempFolder dir;
  TUserFile f;
  EXPECT_THROW(f.LoadFromFile(dir / "Users.dat"), EInOutError);
  EXPECT_EQ(f.Size(), 0);
  EXPECT_TRUE(Names(f).empty());
  f.AddUser(MakeUser("Анна"));
  f.SaveToFile(dir / "Users.dat");  // creates it
  EXPECT_EQ(ReadWholeFile(dir / "Users.dat"), BuildUsersDat({{MakeUser("Анна"), {}}}));

  dir.WriteFile("Empty.dat", "");
  f.LoadFromFile(dir / "Empty.dat");
  EXPECT_EQ(f.Size(), 0);
  EXPECT_FALSE(f.FindUser("Анна"));
  EXPECT_THROW(f.SaveToFile(dir / "no-such-folder/Users.dat"), EInOutError);

  // A load that fails leaves the store as it was.
  f.LoadFromBytes(BuildUsersDat(ThreeUsers()));
  f.SetPosition(U);
  EXPECT_THROW(f.LoadFromFile(dir / "Missing.dat"), EInOutError);
  EXPECT_EQ(f.Bytes(), BuildUsersDat(ThreeUsers()));
  EXPECT_EQ(f.Position(), U);
}

// ---------------------------------------------------------------------------------------
// Damaged stores: nothing is read or written outside the bytes and every scan ends.

namespace {

struct TDamageCase {
  const char* what;
  std::function<std::string()> build;
  std::vector<std::string> names;  // what GetUserNames lists first
  bool more = false;               // whether misread records may follow them
};

std::vector<TDamageCase> DamageCases() {
  const std::string good = BuildUsersDat(ThreeUsers());
  auto cut = [good](int64_t n) { return good.substr(0, good.size() - n); };
  auto patch = [good](int64_t at, int32_t v) {
    std::string b = good;
    PutInt32At(b, at, v);
    return b;
  };
  const int64_t annaCount = 56, annaFirstAnswers = U, borisAnswers = kAnnaSize + U;
  return {
      {"user record cut off", [=] { return cut(100); }, {"Анна", "Борис"}},
      {"one byte of a record", [=] { return cut(U - 1); }, {"Анна", "Борис"}},
      {"header cut off", [=] { return good.substr(0, kAnnaSize + U + 20); }, {"Анна", "Борис"}},
      {"answers cut off",
       [=] { return good.substr(0, kAnnaSize + U + H + 50); },
       {"Анна", "Борис"}},
      // Blocks that are not skipped are then read as users.
      {"exercise count negative", [=] { return patch(annaCount, -1); }, {"Анна"}, true},
      {"exercise count huge", [=] { return patch(annaCount, 2147483647); }, {"Анна"}, true},
      {"exercise count past the end", [=] { return patch(annaCount, 900); }, {"Анна"}},
      {"answer count huge", [=] { return patch(annaFirstAnswers, 2147483647); }, {"Анна"}},
      {"answer count negative", [=] { return patch(borisAnswers, -7); }, {"Анна", "Борис"}, true},
      {"answer count min",
       [=] { return patch(borisAnswers, -2147483647 - 1); },
       {"Анна", "Борис"},
       true},
  };
}

// Runs every operation of the store on f, checking the cursor after each.
void Exercise(TUserFile& f) {
  const int64_t size = f.Size();
  auto inside = [&](const char* op) { EXPECT_LE(f.Position(), f.Size()) << op; };
  std::vector<std::string> names;
  f.GetUserNames(names);
  EXPECT_EQ(f.Position(), size);
  for (std::string n : {"Анна", "Борис", "вера", "Глеб"}) {
    f.FindUser(n);
    inside("FindUser");
    TUserRecord r;
    if (!ErrorOf([&] { f.ReadUser(n, r); }).empty()) continue;
    inside("ReadUser");
    // As the results are read: every block the record claims, every answer a header claims,
    // until the bytes end (a read past them raises).
    ErrorOf([&] {
      for (int32_t k = 0; k < r.ExerciseCount; ++k) {
        TExerciseHeader h;
        f.ReadExerciseHeader(h);
        for (int32_t j = 0; j < h.AnswerCount; ++j) {
          TAnswerRecord a;
          f.ReadAnswer(a);
        }
      }
    });
    inside("ReadExerciseHeader");
    f.SeekLastExercise(n);
    inside("SeekLastExercise");
    f.CorrectAnswer(n, "x", 1, 1, 0);
    inside("CorrectAnswer");
    f.CorrectAnswer(n, "x", 2, 1, 0);
    f.SkipExercises(3);
    inside("SkipExercises");
  }
  f.Rewind();
  TUserRecord r;
  int guard = 0;
  while (f.ReadNextUser(r) && ++guard < 1000000) {
  }
  EXPECT_EQ(f.Position(), f.Size());
  EXPECT_EQ(f.Size(), size);  // nothing above inserted or removed
}

}  // namespace

TEST(UserFileDamage, ReadingNeverLeavesTheBytesAndScansEnd) {
  for (const TDamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.what);
    TScopedRecordingSink sink;
    TUserFile f;
    f.LoadFromBytes(c.build());
    std::vector<std::string> names = Names(f);
    if (c.more && names.size() > c.names.size()) names.resize(c.names.size());
    EXPECT_EQ(names, c.names);
    Exercise(f);
    EXPECT_LE(sink.Texts().size(), 1u);
  }
}

namespace {

// Makes every kind of change on f, then reads it all again, then deletes.
void ChangeAndDelete(TUserFile& f) {
  // A new user is found by the scans, whatever the damage.
  f.AddUser(MakeUser("Новый"));
  EXPECT_TRUE(f.FindUser("Новый"));
  for (std::string n : {"Анна", "Борис"}) {
    try {
      TUserRecord r;
      f.ReadUser(n, r);
      f.AddExercise(r, MakeHeader(2));
      f.AddAnswer(MakeAnswer(1, "a", true));
      f.SeekLastExercise(n);
      f.AddAnswer(MakeAnswer(2, "b", true));
      EXPECT_LE(f.Position(), f.Size());
    } catch (const EError&) {
    }
  }
  Exercise(f);
  for (std::string n : {"Анна", "Борис"}) {
    try {
      f.DeleteUser(n);
      EXPECT_EQ(f.Position(), f.Size());
    } catch (const EError&) {
    }
  }
  Exercise(f);
}

}  // namespace

TEST(UserFileDamage, TheWholeStoreCheckReportsDamageAnywhereOnce) {
  // Whole stores pass without a word, the empty one too.
  std::vector<TFixtureUser> users = ThreeUsers();
  for (const std::string& bytes : {std::string(), BuildUsersDat(users)}) {
    TScopedRecordingSink sink;
    TUserFile f;
    f.LoadFromBytes(bytes);
    EXPECT_TRUE(f.CheckStore());
    EXPECT_TRUE(sink.Texts().empty());
  }

  std::vector<TDamageCase> cases = DamageCases();
  const std::string good = BuildUsersDat(users);
  // A piece cut out of Анна's answers: every record behind it is misread.
  cases.push_back({"piece cut out inside a user",
                   [=] {
                     std::string b = good;
                     b.erase(static_cast<std::size_t>(U + H + A + 30), 70);
                     return b;
                   },
                   {}});
  cases.push_back({"no pictures per set",
                   [=] {
                     std::string b = good;
                     PutInt32At(b, static_cast<std::size_t>(kAnnaSize + U + 4), 0);
                     return b;
                   },
                   {}});
  for (const TDamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = c.build();
    TScopedRecordingSink sink;
    TUserFile f;
    f.LoadFromBytes(bytes);
    f.SetPosition(U);
    EXPECT_FALSE(f.CheckStore());
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{kDamaged});
    EXPECT_EQ(f.Position(), U);
    EXPECT_TRUE(f.Bytes() == bytes);
    // Once per loaded store: neither the check again nor the scans repeat it.
    EXPECT_FALSE(f.CheckStore());
    Exercise(f);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{kDamaged});
  }
}

TEST(UserFileDamage, ALabScaleStoreCutInsideOneUserIsFoundByTheCheck) {
  const std::string whole = LabScaleUsersDat();
  for (const std::string& bytes : {whole, CutLabScaleUsersDat(100)}) {
    const bool cut = bytes.size() != whole.size();
    SCOPED_TRACE(cut ? "cut" : "whole");
    TScopedRecordingSink sink;
    TUserFile f;
    f.LoadFromBytes(bytes);
    EXPECT_EQ(f.CheckStore(), !cut);
    EXPECT_EQ(sink.Texts().size(), cut ? 1u : 0u);
  }
}

TEST(UserFileDamage, ChangesStayInsideTheBytes) {
  for (const TDamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.what);
    TScopedRecordingSink sink;
    TUserFile f;
    f.LoadFromBytes(c.build());
    ChangeAndDelete(f);
  }
}

namespace {

// What the program can read of every listed user (first of its name), as its results are
// read: the record, then every block it claims and every answer a header claims; nothing
// when a read fails or the record claims more blocks than a store holds.
std::vector<std::string> ReadableResults(TUserFile& f) {
  std::vector<std::string> read;
  for (const std::string& name : Names(f)) {
    std::string got = name;
    const std::string failed = ErrorOf([&] {
      TUserRecord r;
      f.ReadUser(name, r);
      got += "|" + UserBytes(r);
      if (r.ExerciseCount > kMaxExerciseBlocks) throw EError("too many blocks");
      for (int32_t k = 0; k < r.ExerciseCount; ++k) {
        TExerciseHeader h;
        f.ReadExerciseHeader(h);
        got += "|" + HeaderBytes(h);
        for (int32_t j = 0; j < h.AnswerCount; ++j) {
          TAnswerRecord a;
          f.ReadAnswer(a);
          got += AnswerBytes(a);
        }
      }
    });
    read.push_back(failed.empty() ? got : name + "|" + failed);
  }
  return read;
}

}  // namespace

// A store cut inside a user's claimed blocks swallows whatever is appended behind it. A new
// user goes where the scans find it, and what they find of everyone else stays as it was.
TEST(UserFileDamage, ANewUserOnADamagedStoreIsFoundWithItsResults) {
  std::vector<std::pair<std::string, std::string>> stores;
  for (const TDamageCase& c : DamageCases()) stores.emplace_back(c.what, c.build());
  // The lab-scale store cut at byte 32,698,000: user 101 claims 30 blocks, 13 are whole.
  stores.emplace_back("lab-scale store cut inside user 101",
                      LabScaleUsersDat().substr(0, 32698000));
  stores.emplace_back("whole store", BuildUsersDat(ThreeUsers()));
  const TAnswerRecord first = MakeAnswer(1, "кот", true), second = MakeAnswer(2, "", false);
  for (const auto& [what, bytes] : stores) {
    SCOPED_TRACE(what);
    TScopedRecordingSink sink;
    TUserFile f;
    f.LoadFromBytes(bytes);
    const std::vector<std::string> names = Names(f);
    const std::vector<std::string> before = ReadableResults(f);

    f.AddUser(MakeUser("Новичок", "пароль"));
    EXPECT_EQ(f.Position(), f.Size());
    TUserRecord added;
    const std::string missing = ErrorOf([&] { f.ReadUser("Новичок", added); });
    if (!missing.empty()) {
      ADD_FAILURE() << missing;
      continue;
    }
    f.AddExercise(added, MakeHeader(2));
    f.AddAnswer(first);
    f.AddAnswer(second);

    // Everyone listed before is listed in the same order, the new user among them, and reads
    // as before.
    std::vector<std::string> namesAfter = Names(f);
    const auto at = std::find(namesAfter.begin(), namesAfter.end(), "Новичок");
    ASSERT_NE(at, namesAfter.end());
    namesAfter.erase(at);
    EXPECT_EQ(namesAfter, names);
    std::vector<std::string> after = ReadableResults(f);
    std::erase_if(after, [](const std::string& r) { return r.rfind("Новичок|", 0) == 0; });
    EXPECT_TRUE(after == before);

    // The new user's record and results, also after a save and a load.
    TUserFile reloaded;
    reloaded.LoadFromBytes(f.Bytes());
    TUserRecord r;
    reloaded.ReadUser("Новичок", r);
    EXPECT_EQ(r.Password, "пароль");
    ASSERT_EQ(r.ExerciseCount, 1);
    TExerciseHeader h;
    reloaded.ReadExerciseHeader(h);
    EXPECT_EQ(h.AnswerCount, 2);
    TAnswerRecord a, b;
    reloaded.ReadAnswer(a);
    reloaded.ReadAnswer(b);
    EXPECT_EQ(AnswerBytes(a) + AnswerBytes(b), AnswerBytes(first) + AnswerBytes(second));
  }
}

TEST(UserFileDamage, CursorBeyondTheEnd) {
  const std::string bytes = BuildUsersDat(ThreeUsers());
  TUserFile f;
  f.LoadFromBytes(bytes);
  const int64_t size = f.Size();

  // A record that is not there whole raises the damage text and changes nothing.
  TExerciseHeader h = MakeHeader(9);
  TAnswerRecord a = MakeAnswer(4, "x", true);
  for (int64_t at : {size + 5, size, size - 10, size - H + 1}) {
    f.SetPosition(at);
    EXPECT_EQ(ErrorOf([&] { f.ReadExerciseHeader(h); }), kDamaged) << at;
    EXPECT_EQ(ErrorOf([&] { f.ReadAnswer(a); }), kDamaged) << at;
    EXPECT_EQ(f.Position(), at);
  }
  EXPECT_EQ(h.PicturesPerSet, 9);
  EXPECT_EQ(a.ItemNo, 4);
  f.SetPosition(size - H);  // the last 40 bytes still read as a header
  f.ReadExerciseHeader(h);
  EXPECT_EQ(f.Position(), size);

  TUserRecord r = MakeUser("прежний");
  f.SetPosition(size + 1);
  EXPECT_FALSE(f.ReadNextUser(r));
  EXPECT_EQ(r.Name, "прежний");

  f.SetPosition(-4);
  EXPECT_EQ(f.Position(), 0);
  for (int64_t at : {size, size + 1, size - H + 1}) {
    f.SetPosition(at);
    f.AddAnswer(MakeAnswer(1, "y", true));
    EXPECT_EQ(f.Bytes(), bytes) << at;
  }
  f.SetPosition(size + 3);
  f.SkipExercises(2);
  EXPECT_LE(f.Position(), size);
}

TEST(UserFileDamage, AddAnswerToABlockWithANegativeCountStartsItAfresh) {
  std::vector<TFixtureUser> users = ThreeUsers();
  std::string bytes = BuildUsersDat(users);
  PutInt32At(bytes, kAnnaSize + U, -3);  // Борис's block claims -3 answers
  TUserFile f;
  f.LoadFromBytes(bytes);
  f.SetPosition(kAnnaSize + U);
  const TAnswerRecord added = MakeAnswer(5, "z", true);
  f.AddAnswer(added);
  std::string expected = bytes;
  PutInt32At(expected, kAnnaSize + U, 1);
  expected.insert(kAnnaSize + U + H, AnswerBytes(added));
  EXPECT_EQ(f.Bytes(), expected);
}

TEST(UserFileDamage, RandomlyDamagedStoresNeverLeaveTheBytes) {
  std::mt19937 rng(20261214);
  std::vector<TFixtureUser> users = ThreeUsers();
  users[1].Blocks.push_back(Block(4, 9));
  const std::string good = BuildUsersDat(users);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < flips; ++k) {
      // Counts are where damage bites; hit them often.
      const std::size_t at = rng() % (bytes.size() - 4);
      PutInt32At(bytes, at, static_cast<int32_t>(rng()) >> (rng() % 32));
    }
    if (rng() % 3 == 0) bytes.resize(rng() % bytes.size());
    TScopedRecordingSink sink;
    TUserFile f;
    f.LoadFromBytes(bytes);
    Exercise(f);
    ChangeAndDelete(f);
    EXPECT_LE(sink.Texts().size(), 1u);
  }
}

// ---------------------------------------------------------------------------------------
// A long run of changes on a store large enough to span many chunks of the in-memory form,
// checked against the same changes made to a plain list of users.

TEST(UserFile, ManyChangesMatchAPlainModel) {
  std::mt19937 rng(7);
  std::vector<TFixtureUser> model;
  for (int u = 0; u < 40; ++u) {
    TFixtureUser user{MakeUser("u" + std::to_string(u)), {}};
    // Every tenth user spans several chunks, so deleting one removes whole chunks.
    const bool big = u % 10 == 0;
    for (int b = 0; b < (big ? 8 : 3); ++b) user.Blocks.push_back(Block(5, big ? 100 : 40));
    model.push_back(user);
  }
  TUserFile f;
  f.LoadFromBytes(BuildUsersDat(model));
  ASSERT_GT(f.Size(), 500 * 1024);
  int nextName = 40;
  for (int step = 0; step < 3000; ++step) {
    const unsigned op = rng() % 20;
    if (model.empty() || op == 0) {
      TFixtureUser user{MakeUser("u" + std::to_string(nextName++)), {}};
      f.AddUser(user.Record);
      model.push_back(user);
      continue;
    }
    TFixtureUser& u = model[rng() % model.size()];
    if (op == 1) {
      f.DeleteUser(u.Record.Name);
      model.erase(model.begin() + (&u - model.data()));
    } else if (op < 4 || u.Blocks.empty()) {
      TUserRecord r;
      f.ReadUser(u.Record.Name, r);
      const TExerciseHeader header = MakeHeader(static_cast<int32_t>(step % 7 + 1));
      f.AddExercise(r, header);
      u.Blocks.push_back({header, {}});
    } else {
      f.SeekLastExercise(u.Record.Name);
      const int n = 1 + static_cast<int>(rng() % 30);
      for (int k = 0; k < n; ++k) {
        const TAnswerRecord a = MakeAnswer(step, std::to_string(k), k % 2 == 0);
        f.AddAnswer(a);
        u.Blocks.back().Answers.push_back(a);
      }
    }
    if (step % 250 == 0) {
      ASSERT_EQ(f.Bytes(), BuildUsersDat(model)) << step;
    }
  }
  ASSERT_EQ(f.Bytes(), BuildUsersDat(model));
  std::vector<std::string> expectedNames;
  for (const TFixtureUser& u : model) expectedNames.push_back(u.Record.Name);
  EXPECT_EQ(Names(f), expectedNames);
  // Deleting everyone empties the store.
  for (const std::string& n : expectedNames) f.DeleteUser(n);
  EXPECT_EQ(f.Size(), 0);
}
