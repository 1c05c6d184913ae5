// A car's engine and automatic gearbox for one fixed step: the torque curve, the gear choice, the clutch
// slipping at a launch and the engine braking on a closed throttle. Pure: plain structs in, plain structs
// out; the gearbox's state is handed in and the next one handed back.
#pragma once

#include <span>

namespace freeride {

struct EngineParams {
  float peakTorque = 260;      // N*m at the peak of the curve
  float idleRPM = 900;         // rev/min
  float peakTorqueRPM = 4200;  // rev/min: the curve rises from 60% at idle to 100% here, then falls to 75%
  float redlineRPM = 6500;     // rev/min: the fuel is cut above it
};

// N*m the engine gives at full throttle at `rpm` (rev/min); 0 at and above the redline.
float EngineTorqueAt(const EngineParams& engine, float rpm);
// Share of the redline above which the automatic gearbox shifts up (the dashboard's red zone).
inline constexpr float kUpshiftShare = 0.9f;
// m/s: slower than this, a car on its brakes stands.
inline constexpr float kStandingSpeed = 0.3f;

// rev/min the engine turns at most: the redline, or just above idle when the redline is set below it.
float MaxEngineRPM(const EngineParams& engine);

struct GearboxParams {
  std::span<const float> ratios;  // forward gears, first to top (none: one gear of ratio 1)
  float reverseRatio = 3.4f;      // > 0; the gear turns the wheels backwards
  float finalDrive = 3.7f;        // times every gear
  float redlineRPM = 6500;        // rev/min the shift points are shares of
};

struct GearboxState {
  int gear = 1;          // 1.., or -1 in reverse
  float shiftTimer = 0;  // s left without drive while a gear changes
  float standingOn = 0;  // s the car has stood with the brake held
};

// Wheel to engine: the ratio of `gear` with the final drive, negative in reverse.
float OverallRatio(const GearboxParams& gearbox, int gear);

struct PowertrainParams {
  EngineParams engine;
  GearboxParams gearbox;
  float maxSpeed = 55;         // m/s forwards: the limiter
  float maxReverseSpeed = 12;  // m/s backwards
};

struct PowertrainInput {
  float pedal = 0;         // -1..1: throttle forwards, brake backwards (swapped in reverse)
  float forwardSpeed = 0;  // m/s along the car's heading
  float wheelRPM = 0;      // rev/min the driven wheels turn at, on average
  bool grounded = false;   // some wheel touches the ground: the gearbox changes gear only then
  bool control = false;    // someone drives: else the engine is off and the brakes full on
  float tractionCut = 1;   // 0..1 of the throttle the traction helper leaves (TractionCut)
  int drivenWheels = 0;    // how many wheels share the engine's torque
  float dt = 0.02f;        // s, the step
};

struct PowertrainOutput {
  GearboxState gearbox;     // for the next step
  float throttle = 0;       // 0..1, the pedal after the gearbox's choice (before the limiter)
  float brake = 0;          // 0..1 of each wheel's brake torque
  float engineRPM = 0;      // rev/min, 0 with the engine off
  float driveTorque = 0;    // N*m at each driven wheel
  float engineBraking = 0;  // N*m dragging each driven wheel on a closed throttle
};

// One step of the engine and the gearbox.
PowertrainOutput RunPowertrain(const PowertrainParams& params, const GearboxState& gearbox,
                               const PowertrainInput& in);

// The automatic gearbox alone: up at 90% of the redline, down when the lower gear would turn below 70% of
// it, a quarter second without drive after an upshift; reverse (and back) after standing on the brake for
// 0.3 s.
GearboxState ShiftGears(GearboxState state, const GearboxParams& gearbox, const PowertrainInput& in);

}  // namespace freeride
