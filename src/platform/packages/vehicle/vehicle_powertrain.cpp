/*
 * Turns one step's pedal, speed and wheel revs into a brake share, engine revs and torque per
 * driven wheel. RunPowertrain shifts first, because the gear decides which pedal direction is
 * throttle and which ratio applies. The gearbox state goes in and out by value, so the timers
 * advance only if the caller hands the returned state to the next step.
 */
#include "platform/packages/vehicle/vehicle_powertrain.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/math.h"

namespace freeride {
namespace {

constexpr float kShiftSeconds = 0.25f;  // no drive while the gearbox changes gear
constexpr float kDownshift = 0.7f;      // share of the redline the lower gear would turn at
constexpr float kStandingSeconds = 0.3f;
constexpr float kEngineBraking = 0.12f;  // share of the peak torque a closed throttle drags with

}  // namespace

float EngineTorqueAt(const EngineParams& engine, float rpm) {
  // Each limit is kept at least 1 rev/min above the one before, so neither division below can be
  // by zero.
  const float idle = engine.idleRPM, peak = std::max(engine.peakTorqueRPM, idle + 1),
              redline = std::max(engine.redlineRPM, peak + 1);
  if (rpm >= redline) return 0;  // the fuel is cut
  float share = rpm <= peak ? Mathf::Lerp(0.6f, 1, (rpm - idle) / (peak - idle))
                            : Mathf::Lerp(1, 0.75f, (rpm - peak) / (redline - peak));
  return engine.peakTorque * share;
}

float MaxEngineRPM(const EngineParams& engine) {
  return std::max(engine.redlineRPM, engine.idleRPM + 1);
}

float OverallRatio(const GearboxParams& gearbox, int gear) {
  // Gears count from 1 and must lie within the list; the reverse ratio comes out negative.
  return (gear > 0 ? (gearbox.ratios.empty() ? 1.f : gearbox.ratios[gear - 1]) : -gearbox.reverseRatio) *
         gearbox.finalDrive;
}

GearboxState ShiftGears(GearboxState state, const GearboxParams& gearbox, const PowertrainInput& in) {
  state.shiftTimer = std::max(0.f, state.shiftTimer - in.dt);
  // The other way is selected once the car has stood for a moment with the brake held.
  const bool braking = state.gear > 0 ? in.pedal < -0.1f : in.pedal > 0.1f;
  // Releasing the pedal or rolling faster restarts the count, so only an unbroken hold changes
  // direction.
  state.standingOn = braking && std::abs(in.forwardSpeed) < kStandingSpeed ? state.standingOn + in.dt : 0;
  if (state.standingOn >= kStandingSeconds) {
    state.gear = state.gear > 0 ? -1 : 1;
    state.standingOn = 0;
    return state;
  }
  if (state.gear < 0) return state;
  const std::span<const float> ratios = gearbox.ratios;
  const int top = std::max(1, static_cast<int>(ratios.size()));
  state.gear = std::clamp(state.gear, 1, top);
  if (state.shiftTimer > 0 || !in.grounded || ratios.empty()) return state;
  const float rpm = std::abs(in.wheelRPM) * ratios[state.gear - 1] * gearbox.finalDrive;
  if (state.gear < top && rpm > kUpshiftShare * gearbox.redlineRPM) {
    ++state.gear;
    state.shiftTimer = kShiftSeconds;
  } else if (state.gear > 1 &&
             rpm * ratios[state.gear - 2] / ratios[state.gear - 1] < kDownshift * gearbox.redlineRPM) {
    // With ratios 3.6 and 2.2 and a 6500 redline, second drops to first below about 2780 rev/min,
    // where first would turn at 4550.
    --state.gear;
  }
  return state;
}

PowertrainOutput RunPowertrain(const PowertrainParams& params, const GearboxState& gearbox,
                               const PowertrainInput& in) {
  const EngineParams& engine = params.engine;
  PowertrainOutput out;
  out.gearbox = ShiftGears(gearbox, params.gearbox, in);
  const int gear = out.gearbox.gear;
  float throttle = gear > 0 ? std::max(in.pedal, 0.f) : std::max(-in.pedal, 0.f);
  out.brake = !in.control ? 1 : gear > 0 ? std::max(-in.pedal, 0.f) : std::max(in.pedal, 0.f);
  // Stored before the limiter below, so the reported pedal stays pressed while the drive is cut.
  out.throttle = throttle;
  if ((gear > 0 && in.forwardSpeed > params.maxSpeed) ||
      (gear < 0 && -in.forwardSpeed > params.maxReverseSpeed))
    throttle = 0;
  const float ratio = OverallRatio(params.gearbox, gear);
  const float rpm = std::abs(in.wheelRPM * ratio);
  // Below the launch revs the clutch slips: the engine revs with the pedal, not with the wheels.
  const float launch = engine.idleRPM + throttle * (engine.peakTorqueRPM - engine.idleRPM) * 0.5f;
  // With idle 900 and peak 4200, full throttle at a stop gives 900 + 3300 * 0.5 = 2550 rev/min,
  // and so 80% of peak torque.
  const float engineAt = std::max(rpm, launch);
  const float maxRPM = MaxEngineRPM(engine);
  out.engineRPM = in.control ? std::clamp(engineAt, engine.idleRPM, maxRPM) : 0;
  if (in.drivenWheels == 0) return out;

  const float driven = static_cast<float>(in.drivenWheels);
  const float torque =
      out.gearbox.shiftTimer > 0 ? 0 : throttle * in.tractionCut * EngineTorqueAt(engine, engineAt);
  // The ratio's sign turns the torque backwards in reverse.
  out.driveTorque = torque * ratio / driven;
  // The limiter's zero counts too, so above the maximum speed the engine drags even with the pedal
  // down.
  if (throttle == 0 && in.control)
    out.engineBraking = kEngineBraking * engine.peakTorque *
                        Mathf::Clamp01((rpm - engine.idleRPM) / (maxRPM - engine.idleRPM)) * std::abs(ratio) /
                        driven;
  return out;
}

}  // namespace freeride
