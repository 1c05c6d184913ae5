/*
 * Ties each component type to the name it is registered under. The names are plain strings, so
 * renaming a class in code does not change them here.
 */
#include "props/registration.h"

#include "props/chain_controller_3d.h"
#include "props/chain_generator_3d.h"
#include "props/chain_link.h"
#include "props/move_camera2.h"
#include "props/piece_row.h"

namespace freeride {

void RegisterPropsComponents(ComponentRegistry& registry) {
  registry.Register<MoveCamera2>("MoveCamera2");
  registry.Register<ChainController3D>("ChainController3D");
  registry.Register<ChainGenerator3D>("ChainGenerator3D");
  registry.Register<ChainLink>("ChainLink");
  registry.Register<PieceRow>("PieceRow");
}

}  // namespace freeride
