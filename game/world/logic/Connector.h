// A small event-driven logic network for wiring world triggers to actions.
// Sensors carry a state set from outside; gates (Not, And, Or), splitters
// and flip-flops pass boolean signals on; activators call back into game
// code. A connector evaluates only when one of its inputs changes, and a
// changed output evaluates its target at once, before the next output is
// set (depth first), so a change ripples through the whole network in one
// call. An output that does not change stops the ripple there.
//
// Targets are built before the connectors that feed them: each output is
// wired to the first free input of its target when the source is made. A
// target with no free input leaves that output unwired (it sends nothing)
// and marks the source as unconnected. A network whose values change round
// a cycle would evaluate without end; the connectors do not guard it.
#pragma once

#include <cstdint>
#include <memory>

class Connector {
public:
    using Callback = void (*)(std::uint8_t value);

    // The kinds by number, for the two size lookups.
    enum Kind : std::int32_t {
        SensorKind = 1,
        ActivatorKind = 2,
        NotKind = 3,
        AndKind = 4,
        OrKind = 5,
        SplitKind = 6,
        FlipperKind = 7,
    };

    struct InputSlot {
        std::uint8_t value = 0;
        std::uint8_t taken = 0;
    };
    struct OutputLink {
        Connector* target = nullptr;
        std::int32_t index = -1;
    };

    class Sensor;
    class Activator;
    class Not;
    class And;
    class Or;
    class Split;
    class Flipper;

    virtual ~Connector() = default;
    Connector(const Connector&) = delete;
    Connector& operator=(const Connector&) = delete;

    virtual void evaluate() = 0;

    // A sensor's state: a different value is kept and evaluated; any other
    // connector ignores it.
    void SetState(std::uint8_t value);
    // The sensor's state; 0 for any other connector.
    std::uint8_t GetState() const;
    // Input slot i's value (0 for a slot the connector does not have).
    std::uint8_t GetInput(std::int32_t i) const;
    // Sends a value through output link i: when the target's input differs,
    // it is set and the target evaluates. An unwired link sends nothing.
    void SetOutput(std::int32_t i, std::uint8_t value);

    // The number of inputs and outputs of a kind; 0 for an unknown number.
    static std::int32_t InputCount(std::int32_t kind);
    static std::int32_t OutputCount(std::int32_t kind);

    std::int32_t Inputs() const { return inputCount; }
    std::int32_t Outputs() const { return outputCount; }
    // Output link i ({null, -1} for a link the connector does not have).
    OutputLink Link(std::int32_t i) const;
    bool Unconnected() const { return unconnected != 0; }

protected:
    // Wires output i to the first free input of targets[i] (targets may be
    // null when there are no outputs, and any entry may be null).
    Connector(std::int32_t inputs, std::int32_t outputs, Connector* const* targets, std::uint8_t isExternal,
              Callback onChange);

    Callback callback = nullptr;
    std::uint8_t external = 0;
    std::uint8_t state = 0;
    std::int32_t inputCount = 0;
    std::unique_ptr<InputSlot[]> inputs;
    std::int32_t outputCount = 0;
    std::unique_ptr<OutputLink[]> outputs;
    std::uint8_t unconnected = 0;

private:
    // The first untaken input slot, now taken; -1 when all are.
    std::int32_t TakeInput();
};

// Output 0 follows the state set from outside (1 only for a state of 1).
class Connector::Sensor : public Connector {
public:
    explicit Sensor(Connector* target);
    void evaluate() override;
};

// Calls its callback with 1 when its input is 1, else with 0.
class Connector::Activator : public Connector {
public:
    explicit Activator(Callback onChange);
    void evaluate() override;
};

// Output 0 is the input's negation; it is evaluated once when made, so
// its output starts at 1.
class Connector::Not : public Connector {
public:
    explicit Not(Connector* target);
    void evaluate() override;
};

class Connector::And : public Connector {
public:
    explicit And(Connector* target);
    void evaluate() override;
};

class Connector::Or : public Connector {
public:
    explicit Or(Connector* target);
    void evaluate() override;
};

// Both outputs follow the input.
class Connector::Split : public Connector {
public:
    explicit Split(Connector* const targets[2]);
    void evaluate() override;
};

// Each change of the input to 1 swaps which of the two outputs is on,
// starting with output 0 (the one that is switched off sets its target
// last). An input of 0 changes nothing.
class Connector::Flipper : public Connector {
public:
    explicit Flipper(Connector* const targets[2]);
    void evaluate() override;
    std::uint8_t Flip() const { return flip; }

private:
    std::uint8_t flip = 1;
};
