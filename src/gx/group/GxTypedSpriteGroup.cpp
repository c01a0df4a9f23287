// The sprite group of plain sprites, built once here.
#include "gx/group/GxTypedSpriteGroup.h"

template class gx::group::GxTypedSpriteGroup<gx::GxSprite>;
