// SPDX-License-Identifier: MIT
// Whether a text is what a reader of its format takes without complaint:
// one JSON value (RFC 8259, UTF-8) or one well-formed XML 1.0 document
// (UTF-8, one root element, every tag closed, entities and characters the
// format allows). For the tests and the fuzzer of the tools' reports;
// `why` says where a text goes wrong.
#ifndef TESTS_HARNESS_WELLFORMED_WELLFORMED_H
#define TESTS_HARNESS_WELLFORMED_WELLFORMED_H

#include <string>

class WellFormed {
public:
    static bool Json(const std::string& text, std::string& why);
    static bool Xml(const std::string& text, std::string& why);
    // Every byte part of a well-formed UTF-8 sequence.
    static bool Utf8(const std::string& text, std::string& why);
};

#endif
