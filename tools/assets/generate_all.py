#!/usr/bin/python3
"""Re-creates every generated asset: data files and fonts, text images, sprite
sheets, screens, engine pictures, sounds and music (a few minutes)."""

import gen_data
import gen_engine
import gen_music
import gen_screens
import gen_sounds
import gen_sprites
import gen_texts

if __name__ == "__main__":
    for module in (gen_data, gen_texts, gen_sprites, gen_screens, gen_engine, gen_sounds, gen_music):
        print("generating:", module.__name__)
        module.main()
