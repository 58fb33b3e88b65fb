// The application clock: seconds since it was first started, minus every period it
// stood stopped. Create starts it; the monitor going off stops it and coming back
// on starts it again, so the monitor-off countdown counts only time the user could
// see. Main thread only.
#pragma once

class CApplicationClock {
public:
    static CApplicationClock& GetInstance();

    // Starting a running clock or stopping a stopped one changes nothing.
    void Start();
    void Stop();
    double Read();
    bool IsRunning() const { return m_bRunning; }
    // Back to never started, for tests.
    void Reset();

private:
    double Now();

    bool m_bRunning = false;
    double m_dStoppedAt = 0.0; // the reading while stopped
    double m_dStartedAt = 0.0; // the raw time minus the reading at the last start
};
