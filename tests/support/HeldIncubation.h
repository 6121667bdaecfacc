// Asynchronous QML made only when a test says so: a page that a loaded
// machine makes slowly, for exactly as long as the test wants.
#pragma once

#include <QQmlEngine>
#include <QQmlIncubationController>

namespace testsupport {

class HeldIncubation : public QQmlIncubationController {
public:
    // Holds what `engine` makes asynchronously from now on, until release().
    explicit HeldIncubation(QQmlEngine& engine)
        : m_engine(engine)
    {
        m_engine.setIncubationController(this);
    }
    ~HeldIncubation() override { m_engine.setIncubationController(nullptr); }
    HeldIncubation(const HeldIncubation&) = delete;
    HeldIncubation& operator=(const HeldIncubation&) = delete;

    // Makes a little more, about a millisecond's worth.
    void step() { incubateFor(1); }
    // Makes all that is waiting.
    void release()
    {
        while (incubatingObjectCount() > 0)
            incubateFor(50);
    }

private:
    QQmlEngine& m_engine;
};

} // namespace testsupport
