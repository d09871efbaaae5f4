/*
 * Connectors form a logic network in which each connector's outputs feed input slots it claims on
 * its target connectors when it is built. A change travels by SetOutput writing a target's slot
 * and calling that target's evaluate, which may drive the target's own outputs in turn. External
 * connectors take their state from SetState, and activators end a chain by calling back. Kind
 * numbers fix each gate's counts of inputs and outputs.
 */
#include "game/world/logic/Connector.h"

namespace {

struct KindSize {
    std::int32_t inputs;
    std::int32_t outputs;
};

// By kind number, 1 to 7.
constexpr KindSize KindSizes[] = {{0, 1}, {1, 0}, {1, 1}, {2, 1}, {2, 1}, {1, 2}, {1, 2}};

// Kinds outside the sensor-to-flipper range give null, so InputCount and OutputCount fall back to
// 0 for them.
const KindSize* SizeOf(std::int32_t kind)
{
    if (kind < Connector::SensorKind || kind > Connector::FlipperKind) return nullptr;
    return &KindSizes[kind - Connector::SensorKind];
}

}  // namespace

std::int32_t Connector::InputCount(std::int32_t kind)
{
    const KindSize* size = SizeOf(kind);
    return size != nullptr ? size->inputs : 0;
}

std::int32_t Connector::OutputCount(std::int32_t kind)
{
    const KindSize* size = SizeOf(kind);
    return size != nullptr ? size->outputs : 0;
}

Connector::Connector(std::int32_t inputs_, std::int32_t outputs_, Connector* const* targets, std::uint8_t isExternal,
                     Callback onChange)
    : callback(onChange),
      external(isExternal),
      inputCount(inputs_),
      inputs(std::make_unique<InputSlot[]>(static_cast<std::size_t>(inputs_))),
      outputCount(outputs_),
      outputs(std::make_unique<OutputLink[]>(static_cast<std::size_t>(outputs_)))
{
    // Each output claims a free input slot on its target; a target with none left gives index -1
    // and marks this connector unconnected, and SetOutput then skips that output.
    for (std::int32_t i = 0; i < outputCount; ++i) {
        Connector* target = targets != nullptr ? targets[i] : nullptr;
        outputs[i].target = target;
        if (target == nullptr) continue;
        outputs[i].index = target->TakeInput();
        if (outputs[i].index < 0) unconnected = 1;
    }
}

std::int32_t Connector::TakeInput()
{
    // The first free slot wins, so a target's inputs fill in the order its feeders are built; -1
    // once all are taken.
    for (std::int32_t i = 0; i < inputCount; ++i)
        if (inputs[i].taken == 0) {
            inputs[i].taken = 1;
            return i;
        }
    return -1;
}

void Connector::SetState(std::uint8_t value)
{
    // Only external connectors take state from outside, and an unchanged value does not
    // re-evaluate.
    if (external != 1 || value == state) return;
    state = value;
    evaluate();
}

std::uint8_t Connector::GetState() const { return external == 1 ? state : 0; }

std::uint8_t Connector::GetInput(std::int32_t i) const { return i >= 0 && i < inputCount ? inputs[i].value : 0; }

Connector::OutputLink Connector::Link(std::int32_t i) const
{
    return i >= 0 && i < outputCount ? outputs[i] : OutputLink{};
}

void Connector::SetOutput(std::int32_t i, std::uint8_t value)
{
    if (i < 0 || i >= outputCount) return;
    const OutputLink link = outputs[i];
    if (link.target == nullptr || link.index < 0) return;
    InputSlot& slot = link.target->inputs[link.index];
    // Returning on an unchanged value ends propagation wherever nothing changes, so targets are
    // evaluated only on real changes.
    if (slot.value == value) return;
    slot.value = value;
    link.target->evaluate();
}

Connector::Sensor::Sensor(Connector* target)
    : Connector(InputCount(SensorKind), OutputCount(SensorKind), &target, 1, nullptr)
{}

void Connector::Sensor::evaluate() { SetOutput(0, state == 1 ? 1 : 0); }

Connector::Activator::Activator(Callback onChange)
    : Connector(InputCount(ActivatorKind), OutputCount(ActivatorKind), nullptr, 0, onChange)
{}

void Connector::Activator::evaluate()
{
    if (callback != nullptr) callback(inputs[0].value == 1 ? 1 : 0);
}

Connector::Not::Not(Connector* target) : Connector(InputCount(NotKind), OutputCount(NotKind), &target, 0, nullptr)
{
    // Evaluating at once gives the target the inverse of the current input before any change
    // arrives.
    evaluate();
}

void Connector::Not::evaluate() { SetOutput(0, inputs[0].value != 0 ? 0 : 1); }

Connector::And::And(Connector* target) : Connector(InputCount(AndKind), OutputCount(AndKind), &target, 0, nullptr) {}

void Connector::And::evaluate() { SetOutput(0, inputs[0].value != 0 && inputs[1].value != 0 ? 1 : 0); }

Connector::Or::Or(Connector* target) : Connector(InputCount(OrKind), OutputCount(OrKind), &target, 0, nullptr) {}

void Connector::Or::evaluate() { SetOutput(0, inputs[0].value == 0 && inputs[1].value == 0 ? 0 : 1); }

Connector::Split::Split(Connector* const targets[2])
    : Connector(InputCount(SplitKind), OutputCount(SplitKind), targets, 0, nullptr)
{}

void Connector::Split::evaluate()
{
    SetOutput(0, inputs[0].value);
    SetOutput(1, inputs[0].value);
}

Connector::Flipper::Flipper(Connector* const targets[2])
    : Connector(InputCount(FlipperKind), OutputCount(FlipperKind), targets, 0, nullptr)
{
    // This evaluate does nothing unless the input is already nonzero.
    evaluate();
}

void Connector::Flipper::evaluate()
{
    // Evaluate runs only when the input changes, so the flip toggles on each change to nonzero:
    // from flip 0, input 1 gives flip 1, output 1 high and output 0 low, and the next rise swaps
    // them back. The high output is set before the other is lowered.
    if (inputs[0].value == 0) return;
    flip = flip != 0 ? 0 : 1;
    if (flip == 1) {
        SetOutput(1, 1);
        SetOutput(0, 0);
    } else {
        SetOutput(0, 1);
        SetOutput(1, 0);
    }
}
