#include "convert/formats.hpp"

#include "afb/afb160.hpp"
#include "afb/afb320.hpp"

namespace remitconv {

namespace {

constexpr RecordFormat kAfb320{buildHeader320, buildTransaction320, buildTotal320,
                               kAfb320RecordLength};
constexpr RecordFormat kAfb160{buildHeader160, buildTransaction160, buildTotal160,
                               kAfb160RecordLength};

}  // namespace

const RecordFormat& afb320Format() {
  return kAfb320;
}

const RecordFormat& afb160Format() {
  return kAfb160;
}

ConversionResult convertToAfb320(const char* outputPath, const char* inputPath,
                                 std::FILE* reasons) {
  return convert(outputPath, inputPath, kAfb320, systemFileCalls(), reasons);
}

ConversionResult convertToAfb160(const char* outputPath, const char* inputPath,
                                 std::FILE* reasons) {
  return convert(outputPath, inputPath, kAfb160, systemFileCalls(), reasons);
}

}  // namespace remitconv
