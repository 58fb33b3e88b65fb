// One worker thread per object: CThreadImpl<T> makes a suspended thread that runs
// T::Run (its result is the thread's exit code) once the owner first calls Resume.
//
// The worker is steered cooperatively, never stopped from outside: it parks itself
// with Suspend until the owner's Resume (a Resume that comes before the park is kept,
// so it is never lost); its sleeps are timed waits that Resume and Terminate cut
// short; Terminate asks it to end, wakes it and joins it. Every Run loop checks
// IsTerminating. A derived class calls Terminate first thing in its destructor, before
// it frees anything the worker uses.
#pragma once

#include "Platform/Win32.h"

#include <atomic>
#include <mutex>

template <int Id> class CThreadT;

// The thread's handle and id.
template <> class CThreadT<1> {
public:
    CThreadT() = default;
    CThreadT(const CThreadT&) = delete;
    CThreadT& operator=(const CThreadT&) = delete;
    virtual ~CThreadT()
    {
        if (m_hThread != nullptr)
            CloseHandle(m_hThread);
    }
    virtual HANDLE GetHandle() const { return m_hThread; }

protected:
    HANDLE m_hThread = nullptr;
    DWORD m_dwThreadId = 0;
};

template <class T, class Base = CThreadT<1>> class CThreadImpl : public Base {
public:
    CThreadImpl()
    {
        m_hWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        this->m_hThread = CreateThread(nullptr, 0, StartRoutine, this, CREATE_SUSPENDED, &this->m_dwThreadId);
    }
    ~CThreadImpl() override
    {
        Terminate();
        CloseHandle(m_hWake);
    }

    // Wakes the parked worker; the first call starts the thread.
    void Resume()
    {
        Start();
        SetEvent(m_hWake);
    }
    // Asks the worker to end, wakes it and waits until it has ended. A second call,
    // or one from the worker itself, only asks.
    void Terminate()
    {
        m_terminating = true;
        if (this->m_hThread == nullptr)
            return;
        Start();
        SetEvent(m_hWake);
        if (GetCurrentThreadId() == this->m_dwThreadId)
            return;
        std::lock_guard lock(m_joinMutex);
        if (!m_joined) {
            WaitForSingleObject(this->m_hThread, INFINITE);
            m_joined = true;
        }
    }
    bool IsTerminating() const { return m_terminating; }

protected:
    // On the worker: parks until Resume or Terminate.
    void Suspend()
    {
        if (!m_terminating)
            WaitForSingleObject(m_hWake, INFINITE);
    }
    // On the worker: sleeps `milliseconds` unless Resume or Terminate comes first.
    void Nap(DWORD milliseconds)
    {
        if (!m_terminating)
            WaitForSingleObject(m_hWake, milliseconds);
    }

private:
    static DWORD StartRoutine(LPVOID parameter)
    {
        return static_cast<T*>(static_cast<CThreadImpl*>(parameter))->Run();
    }
    void Start()
    {
        if (this->m_hThread != nullptr && !m_started.exchange(true))
            ResumeThread(this->m_hThread);
    }

    HANDLE m_hWake = nullptr;
    std::atomic<bool> m_terminating{false};
    std::atomic<bool> m_started{false};
    std::mutex m_joinMutex;
    bool m_joined = false;
};
