// The fixed record layouts of AFB 320 and AFB 160, field by field. Builders never compute an
// offset themselves: their placement tables name a field, and the layout says where it
// stands and how long it is.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace remitconv {

inline constexpr std::int32_t kAfb320RecordLength = 320;
inline constexpr std::int32_t kAfb160RecordLength = 160;

using Afb320Record = std::array<char, kAfb320RecordLength>;
using Afb160Record = std::array<char, kAfb160RecordLength>;

struct Field {
  std::int32_t number;    // entry k describes field k
  std::int32_t status;    // 'm', 'o', 'c' or 'r' (documents the format; never read)
  std::int32_t type;      // 'n' or 'c' (documents the format; never read)
  std::int32_t position;  // first character, counted from 1
  std::int32_t length;
};

// Entry 0 is a header {0, 'm', 'n', field count, record length}; entries 1..count are the
// fields in order, so field k is found at index k.
using RecordLayout = std::span<const Field>;

// The fields of each record type: {number, status, type, position, length}.
namespace layouts {
// clang-format off
inline constexpr Field kAfb320Type3[] = {
    {0, 'm', 'n', 21, 320},
    {1, 'm', 'n', 1, 2},
    {2, 'm', 'c', 3, 2},
    {3, 'm', 'n', 5, 6},
    {4, 'm', 'n', 11, 8},
    {5, 'm', 'c', 19, 35},
    {6, 'o', 'c', 54, 105},
    {7, 'c', 'n', 159, 14},
    {8, 'm', 'c', 173, 16},
    {9, 'o', 'c', 189, 11},
    {10, 'm', 'n', 200, 1},
    {11, 'm', 'c', 201, 34},
    {12, 'm', 'c', 235, 3},
    {13, 'o', 'c', 238, 16},
    {14, 'o', 'c', 254, 1},
    {15, 'o', 'c', 255, 34},
    {16, 'o', 'c', 289, 3},
    {17, 'r', 'c', 292, 16},
    {18, 'm', 'c', 308, 1},
    {19, 'o', 'n', 309, 1},
    {20, 'c', 'n', 310, 8},
    {21, 'c', 'c', 318, 3},
};

inline constexpr Field kAfb320Type4[] = {
    {0, 'm', 'n', 25, 320},
    {1, 'm', 'n', 1, 2},
    {2, 'm', 'c', 3, 2},
    {3, 'm', 'n', 5, 6},
    {4, 'o', 'c', 11, 1},
    {5, 'o', 'c', 12, 34},
    {6, 'm', 'c', 46, 35},
    {7, 'c', 'c', 81, 105},
    {8, 'o', 'c', 186, 17},
    {9, 'm', 'c', 203, 2},
    {10, 'm', 'c', 205, 16},
    {11, 'm', 'c', 221, 1},
    {12, 'r', 'c', 222, 4},
    {13, 'm', 'n', 226, 14},
    {14, 'm', 'n', 240, 1},
    {15, 'r', 'c', 241, 1},
    {16, 'm', 'c', 242, 3},
    {17, 'o', 'c', 245, 2},
    {18, 'm', 'c', 247, 1},
    {19, 'm', 'n', 248, 2},
    {20, 'o', 'c', 250, 1},
    {21, 'o', 'c', 251, 34},
    {22, 'o', 'c', 285, 3},
    {23, 'r', 'c', 288, 22},
    {24, 'c', 'n', 310, 8},
    {25, 'c', 'c', 318, 3},
};

inline constexpr Field kAfb320Type5[] = {
    {0, 'm', 'n', 8, 320},
    {1, 'm', 'n', 1, 2},
    {2, 'm', 'c', 3, 2},
    {3, 'm', 'n', 5, 6},
    {4, 'c', 'c', 11, 35},
    {5, 'c', 'c', 46, 105},
    {6, 'o', 'c', 151, 11},
    {7, 'm', 'c', 162, 2},
    {8, 'r', 'c', 164, 157},
};

// Record type 6 has the same fields as record type 5.
inline constexpr const auto& kAfb320Type6 = kAfb320Type5;

inline constexpr Field kAfb320Type7[] = {
    {0, 'm', 'n', 10, 320},
    {1, 'm', 'n', 1, 2},
    {2, 'm', 'c', 3, 2},
    {3, 'm', 'n', 5, 6},
    {4, 'm', 'c', 11, 140},
    {5, 'o', 'c', 151, 1},
    {6, 'o', 'c', 152, 16},
    {7, 'o', 'n', 168, 8},
    {8, 'o', 'n', 176, 12},
    {9, 'o', 'c', 188, 105},
    {10, 'r', 'c', 293, 28},
};

inline constexpr Field kAfb320Type8[] = {
    {0, 'm', 'n', 14, 320},
    {1, 'm', 'n', 1, 2},
    {2, 'm', 'c', 3, 2},
    {3, 'm', 'n', 5, 6},
    {4, 'm', 'n', 11, 8},
    {5, 'r', 'c', 19, 140},
    {6, 'o', 'c', 159, 14},
    {7, 'm', 'n', 173, 16},
    {8, 'm', 'n', 189, 11},
    {9, 'm', 'c', 200, 1},
    {10, 'm', 'c', 201, 34},
    {11, 'm', 'c', 235, 3},
    {12, 'o', 'c', 238, 16},
    {13, 'm', 'n', 254, 18},
    {14, 'o', 'c', 272, 49},
};

inline constexpr Field kAfb160Type3[] = {
    {0, 'm', 'n', 19, 160},
    {1, 'm', 'n', 1, 2},
    {2, 'm', 'n', 3, 2},
    {3, 'o', 'c', 5, 8},
    {4, 'm', 'c', 13, 6},
    {5, 'c', 'c', 19, 1},
    {6, 'o', 'c', 20, 6},
    {7, 'm', 'n', 26, 5},
    {8, 'm', 'c', 31, 24},
    {9, 'o', 'c', 55, 7},
    {10, 'o', 'c', 62, 17},
    {11, 'o', 'c', 79, 4},
    {12, 'c', 'c', 83, 1},
    {13, 'o', 'c', 84, 3},
    {14, 'm', 'n', 87, 5},
    {15, 'm', 'c', 92, 11},
    {16, 'o', 'c', 103, 16},
    {17, 'o', 'c', 119, 31},
    {18, 'm', 'n', 150, 5},
    {19, 'o', 'c', 155, 6},
};

inline constexpr Field kAfb160Type6[] = {
    {0, 'm', 'n', 14, 160},
    {1, 'm', 'n', 1, 2},
    {2, 'm', 'n', 3, 2},
    {3, 'o', 'c', 5, 8},
    {4, 'c', 'c', 13, 6},
    {5, 'm', 'c', 19, 12},
    {6, 'm', 'c', 31, 24},
    {7, 'c', 'n', 55, 24},
    {8, 'c', 'c', 79, 8},
    {9, 'm', 'c', 87, 5},
    {10, 'm', 'c', 92, 11},
    {11, 'm', 'c', 103, 16},
    {12, 'o', 'c', 119, 31},
    {13, 'm', 'c', 150, 5},
    {14, 'o', 'n', 155, 6},
};

inline constexpr Field kAfb160Type8[] = {
    {0, 'm', 'n', 7, 160},
    {1, 'm', 'n', 1, 2},
    {2, 'm', 'n', 3, 2},
    {3, 'o', 'c', 5, 8},
    {4, 'c', 'c', 13, 6},
    {5, 'm', 'c', 19, 84},
    {6, 'm', 'c', 103, 16},
    {7, 'o', 'n', 119, 42},
};
// clang-format on
}  // namespace layouts

// The layout of a record type of each format, or an empty span when the format has none.
constexpr RecordLayout afb320Layout(std::int32_t recordType) {
  switch (recordType) {
    case 3:
      return layouts::kAfb320Type3;
    case 4:
      return layouts::kAfb320Type4;
    case 5:
      return layouts::kAfb320Type5;
    case 6:
      return layouts::kAfb320Type6;
    case 7:
      return layouts::kAfb320Type7;
    case 8:
      return layouts::kAfb320Type8;
    default:
      return {};
  }
}

constexpr RecordLayout afb160Layout(std::int32_t recordType) {
  switch (recordType) {
    case 3:
      return layouts::kAfb160Type3;
    case 6:
      return layouts::kAfb160Type6;
    case 8:
      return layouts::kAfb160Type8;
    default:
      return {};
  }
}

}  // namespace remitconv
