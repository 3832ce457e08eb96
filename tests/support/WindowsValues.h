// Values of the platform that only the tests compare against: the product's logic never asks
// for them, so they live here rather than beside the platform interface.
#pragma once
#include <cstdint>

namespace ql {

constexpr uint32_t kAttrReadOnly = 0x01;
constexpr int kIdOk = 1;
constexpr int kIdNo = 7;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorAlreadyExists = 183;

}  // namespace ql
