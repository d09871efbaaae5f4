// A per-frame object: its Daily operation runs on every scheduler pass from
// a phase of its own, made just before the presentation phase, or from a
// phase it is given.
#pragma once

struct KrSchedPhase;

class QVDaily {
public:
    // With a null phase a new phase is inserted just before the
    // presentation phase and kept; CallDaily goes into that phase (or the
    // given one) with the object as data and tag, every pass.
    explicit QVDaily(KrSchedPhase* phase = nullptr);
    // Removes the object's tasks and its own phase.
    virtual ~QVDaily();
    QVDaily(const QVDaily&) = delete;
    QVDaily& operator=(const QVDaily&) = delete;

    virtual void Daily() = 0;
    // The scheduler task (data: the object).
    static void CallDaily(void* object);

    KrSchedPhase* GetMyPhase() const { return MyPhase; }

protected:
    KrSchedPhase* MyPhase = nullptr;  // the phase made for the object; null when given one
};
