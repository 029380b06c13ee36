#pragma once

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <mutex>

// Members that one thread alone, or a holder of a lock alone, may touch,
// said in their types: a GuiThreadOnly<T> is reached through get(), which
// checks (in a debug build) that the caller is the Qt main thread; a
// Guarded<T> is reached only through the Access that lock() gives, which
// holds its mutex for as long as it lives and checks that it holds it at
// each touch. Members that any thread may touch without a lock are
// std::atomic. Header only; unity-build safe.
namespace UIWidgets {

// True on the Qt main thread (and where no application exists yet, in
// tools and tests that make none).
inline bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

template <class T>
class GuiThreadOnly {
public:
    GuiThreadOnly() = default;
    explicit GuiThreadOnly(const T& value) : m_value(value) {}
    T& get()
    {
        Q_ASSERT(onGuiThread());
        return m_value;
    }
    const T& get() const
    {
        Q_ASSERT(onGuiThread());
        return m_value;
    }

private:
    T m_value{};
};

template <class T>
class Guarded {
public:
    // The value while the lock is held: it may be let go of (unlock) and
    // taken again (relock) around work that needs no lock, and waited on
    // with a condition variable (lock()); a touch while it is let go of is
    // a fault (checked in a debug build).
    class Access {
    public:
        explicit Access(Guarded& guarded) : m_guard(guarded.m_mutex), m_value(guarded.m_value) {}
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        T* operator->()
        {
            Q_ASSERT(m_guard.owns_lock());
            return &m_value;
        }
        T& operator*()
        {
            Q_ASSERT(m_guard.owns_lock());
            return m_value;
        }
        void unlock() { m_guard.unlock(); }
        void relock() { m_guard.lock(); }
        std::unique_lock<std::mutex>& lock() { return m_guard; }

    private:
        std::unique_lock<std::mutex> m_guard;
        T& m_value;
    };

    Access lock() { return Access(*this); }

private:
    std::mutex m_mutex;
    T m_value{};
};

}  // namespace UIWidgets
