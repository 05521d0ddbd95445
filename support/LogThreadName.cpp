// SPDX-License-Identifier: MIT
#include "support/LogThreadName.h"

// A constant initializer: no construction, no allocation on first use.
thread_local const char* LogThreadName::m_Name = nullptr;

LogThreadName::LogThreadName(const char* name)
    : m_Previous(m_Name)
{
    m_Name = name;
}

LogThreadName::~LogThreadName()
{
    m_Name = m_Previous;
}

const char* LogThreadName::Current()
{
    return m_Name != nullptr ? m_Name : "browser";
}
