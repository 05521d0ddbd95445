// SPDX-License-Identifier: MIT
#include "TestElement.h"

// The table is held by reference and must outlive the element, whose destructor still calls
// through it.
TestElement::TestElement(const VideoBackendFuncs& table)
    : m_Table(table)
    , m_Handle { nullptr }
{
}

TestElement::~TestElement()
{
    Destroy();
}

int TestElement::Destroy()
{
    // A second call, such as the destructor's after an explicit Destroy, returns 0 once the
    // handle's instance is null.
    return HoldsInstance() ? m_Table.destroy(&m_Handle) : 0;
}

int TestElement::New(const Arguments& arguments)
{
    std::vector<char*> names;
    std::vector<char*> values;
    for (const std::pair<std::string, std::string>& argument : arguments) {
        // The pointers lead into the caller's strings and are good only during the new_instance
        // call; names and values pair up by index.
        names.push_back(const_cast<char*>(argument.first.c_str()));
        values.push_back(const_cast<char*>(argument.second.c_str()));
    }
    return m_Table.new_instance(&m_Handle, static_cast<int>(arguments.size()), names.data(), values.data(), 0);
}

int TestElement::NewWithUrl(const std::string& url)
{
    return New({ { "url", url } });
}

OVB_t* TestElement::Handle()
{
    return &m_Handle;
}

bool TestElement::HoldsInstance() const
{
    return m_Handle.plugin_instance != nullptr;
}
