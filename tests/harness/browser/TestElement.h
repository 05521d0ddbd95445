// SPDX-License-Identifier: MIT
// One video element of the browser: its handle, created through the
// backend table's g_new with the element's arguments and destroyed through
// g_destroy when the element goes out of scope, unless it was destroyed
// before. So a failing test leaves no instance behind.
#ifndef TESTS_HARNESS_TESTELEMENT_H
#define TESTS_HARNESS_TESTELEMENT_H

#include <string>
#include <utility>
#include <vector>

#include "ovb_backend.h"

class TestElement {
public:
    // Names and values of the element's arguments, in order.
    typedef std::vector<std::pair<std::string, std::string>> Arguments;

    explicit TestElement(const VideoBackendFuncs& table);
    ~TestElement();

    TestElement(const TestElement&) = delete;
    TestElement& operator=(const TestElement&) = delete;

    int New(const Arguments& arguments);
    // An element whose only argument is "url" with this value.
    int NewWithUrl(const std::string& url);
    // g_destroy, if the handle holds an instance; 0 when it does not.
    int Destroy();

    OVB_t* Handle();
    bool HoldsInstance() const;

private:
    const VideoBackendFuncs& m_Table;
    OVB_t m_Handle;
};

#endif
