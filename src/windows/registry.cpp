/*
 * Keeps the running registry in s_current. registry() asserts that it is set, destroy() deletes it
 * and clears the pointer, and the destructor releases the owned windows last-first.
 */
#include "windows/registry.h"

#include "platform/widgets/tform.h"

#include <QtGlobal>

#include <utility>

namespace kv {

Registry *Registry::s_current = nullptr;

Registry &registry()
{
    Q_ASSERT(Registry::s_current);
    return *Registry::s_current;
}

void Registry::destroy()
{
    delete std::exchange(s_current, nullptr);
}

Registry::~Registry()
{
    while (!m_owned.empty())
        m_owned.pop_back();
}

TForm *Registry::mainForm() const
{
    return TForm::mainForm();
}

} // namespace kv
