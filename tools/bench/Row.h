#pragma once
// One line of the summary table that tools/bench.sh gathers from every benchmark:
//   ROW<TAB>figure<TAB>value<TAB>goal<TAB>met
// met is "yes", "no", or "-" for a figure without a goal. Texts are kept ASCII so the
// table lines up whatever the terminal's locale.
#include <cstdarg>
#include <cstdio>
#include <string>

namespace bench {

inline std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

inline void Row(const std::string& figure, const std::string& value, const std::string& goal,
                const char* met) {
  std::printf("ROW\t%s\t%s\t%s\t%s\n", figure.c_str(), value.c_str(), goal.c_str(), met);
  std::fflush(stdout);
}

inline void Row(const std::string& figure, const std::string& value, const std::string& goal,
                bool met) {
  Row(figure, value, goal, met ? "yes" : "no");
}

// A figure shown for information, without a goal.
inline void Row(const std::string& figure, const std::string& value) {
  Row(figure, value, "-", "-");
}

}  // namespace bench
