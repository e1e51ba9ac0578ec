#pragma once
// The lab-scale store the benchmarks share: 200 users, 30 exercise blocks each, 100 answers
// a block (about 65 MB), and the small helpers for timing medians.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct TStats {
  double median = 0, p99 = 0, max = 0, mean = 0, stddev = 0;
};

inline TStats Stats(std::vector<double> v) {
  TStats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  const auto at = [&](double q) {
    return v[std::min(v.size() - 1, size_t(q * (v.size() - 1) + 0.5))];
  };
  s.median = at(0.5);
  s.p99 = at(0.99);
  s.max = v.back();
  double sum = 0;
  for (double x : v) sum += x;
  s.mean = sum / double(v.size());
  double sq = 0;
  for (double x : v) sq += (x - s.mean) * (x - s.mean);
  s.stddev = v.size() > 1 ? std::sqrt(sq / double(v.size() - 1)) : 0;
  return s;
}

inline double Median(int runs, const std::function<void()>& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    t.push_back(Ms(Clock::now() - start));
  }
  return Stats(t).median;
}

inline constexpr int kLabUsers = 200;
inline constexpr int kLabBlocks = 30;
inline constexpr int kLabAnswers = 100;

// The bytes of the lab-scale Users.dat; user u is named "Пользователь <u>".
inline std::string LabStore() {
  TUserFile store;
  for (int u = 0; u < kLabUsers; ++u) {
    TUserRecord user;
    user.Name = "Пользователь " + std::to_string(u + 1);
    user.Password = "пароль";
    user.Age = 20 + u % 50;
    store.AddUser(user);
    for (int e = 0; e < kLabBlocks; ++e) {
      TExerciseHeader header;
      header.PicturesPerSet = 10;
      header.Started = "14.12.2026 10:00:00";
      store.AddExercise(user, header);
      for (int a = 0; a < kLabAnswers; ++a) {
        TAnswerRecord answer;
        answer.DoublePicture = "01_dv.jpg";
        answer.StimulusPicture = "01_st.jpg";
        answer.AnswerTime = 10 + a;
        answer.ShowTime = 100 - e;
        answer.ItemNo = a % 10 + 1;
        answer.AnswerText = "кошка";
        answer.Correct = a % 3 != 0;
        store.AddAnswer(answer);
      }
    }
  }
  return store.Bytes();
}

// Loads the lab-scale store into `store`, makes it the state's store and signs in its
// first user, the one whose results sit in front of everything else.
inline void SignInFirstLabUser(TSharedState& state, TUserFile& store) {
  store.LoadFromBytes(LabStore());
  state.UserFile = &store;
  std::vector<std::string> names;
  store.GetUserNames(names);
  state.CurrentUserName = names.front();
  store.ReadUser(names.front(), state.CurrentUser);
}

// The folder a tool works in: the one named on its command line, made when missing, else a
// fresh one under /tmp whose name starts with `prefix`; empty when none could be made.
inline std::string WorkFolder(const char* named, const std::string& prefix) {
  if (named) {
    std::filesystem::create_directories(named);
    return named;
  }
  std::string name = "/tmp/" + prefix + "-XXXXXX";
  if (!::mkdtemp(name.data())) {
    std::perror("mkdtemp");
    return {};
  }
  return name;
}

}  // namespace bench
