// Puts back the fields of the global settings object that a test changed, when the scope ends,
// so that no setting leaks into the next test even when an assertion returns early.
#pragma once

#include <functional>
#include <utility>
#include <vector>

class SettingsGuard
{
public:
    SettingsGuard() = default;
    // Keeps the given fields from the start.
    template <class T, class... More>
    explicit SettingsGuard(T& field, More&... more)
    {
        keep(field, more...);
    }
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;
    ~SettingsGuard() { restore(); }

    // Keeps the field's present value for the end of the scope; returns the field.
    template <class T>
    T& keep(T& field)
    {
        m_restore.push_back([&field, saved = field] { field = saved; });
        return field;
    }

    template <class T, class U, class... More>
    void keep(T& field, U& next, More&... more)
    {
        keep(field);
        keep(next, more...);
    }

    // Keeps the field, then gives it value.
    template <class T, class V>
    void set(T& field, V&& value)
    {
        keep(field) = std::forward<V>(value);
    }

    // Puts every kept field back now, the latest kept first.
    void restore()
    {
        while (!m_restore.empty()) {
            m_restore.back()();
            m_restore.pop_back();
        }
    }

private:
    std::vector<std::function<void()>> m_restore;
};
