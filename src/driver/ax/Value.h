#pragma once

#include "Element.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <variant>
#include <vector>

namespace ax {

// An attribute value: absent, element, list of elements, text, number, URL, list of texts.
using Value =
    std::variant<std::monostate, Element, std::vector<Element>, QString, double, QUrl, QStringList>;

using ErrorCode = std::int32_t;

constexpr ErrorCode success = 0;
constexpr ErrorCode errorFailure = -25200;
constexpr ErrorCode errorIllegalArgument = -25201;
constexpr ErrorCode errorInvalidElement = -25202;
constexpr ErrorCode errorCannotComplete = -25204; // also what a messaging time-out gives
constexpr ErrorCode errorAttributeUnsupported = -25205;
constexpr ErrorCode errorActionUnsupported = -25206;
constexpr ErrorCode errorNotImplemented = -25208; // the element's application does not implement it
constexpr ErrorCode errorAPIDisabled = -25211;
constexpr ErrorCode errorNoValue = -25212;

struct Reading {
    ErrorCode code = success;
    Value value;
};

template <class T> const T* get(const Value& v) {
    return std::get_if<T>(&v);
}

} // namespace ax
