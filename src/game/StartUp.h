#pragma once
// The game's class-wide start-up, as the program runs it before it makes the game object, and
// the shut-down that undoes it. The program reads the settings early, in decodeTitleAhead, and
// startUp keeps what it read; tests that run game screens call startUp and shutDown alone, so
// they run with the wiring the program has.
//
// startUp, in order: the record classes, the settings store unless decodeTitleAhead read it
// (code defaults, the "settings" slot, settings.yaml), the settings the lower layers read
// (sprite smoothing, weak bosses), the stage table, the shared game values. shutDown: the
// effects, the shared game values, the stage table, and the lower layers' settings unset.
namespace game {

void startUp();
// The settings read as startUp reads them (record classes, settings store), then the images of
// the title's first frame decoded on worker threads. The program calls it as soon as it has
// named its application (the settings slot's folder comes from the name), so that the decoding
// runs while the window opens; startUp then keeps the settings read here instead of reading
// them again.
void decodeTitleAhead();
void shutDown();

}  // namespace game
