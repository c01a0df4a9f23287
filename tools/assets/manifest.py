"""The one table of every generated asset: ids, sizes, frame layouts, wording.

The generators draw from these tables and check_assets.py verifies the
committed files against them, so a frame size or a text name lives in one
place only. Standard library only.
"""

# ---------------------------------------------------------------------------
# Languages and text images
# ---------------------------------------------------------------------------

LANGUAGES = ["en", "ja", "ru", "de"]  # "en" is the default file without suffix

# Frame heights of the text images (each picture holds two frames stacked).
SMALL, MEDIUM, LARGE = 40, 48, 56

# Side padding of every text picture; the highlighted look's glow lives in it.
TEXT_PAD_X = 18

# Digit pictures: 56 wide, glyph centred in the 20-pixel advance that the
# number sprites step by (glyph box x = 18..38).
DIGIT_WIDTH = 56
DIGIT_ADVANCE = 20
PERCENT_WIDTH = 48
BRACKET_WIDTH = 48

# name -> (frame height, style, {language: wording}).
# style: "text" (normal UI text), "small" (a small line of text), "note" (a
# smaller line squeezed between two rows), "notice" (a small line on its own dark
# plate, read over any screen),
# "glyph" (digits and signs with a fixed picture width).
# Names whose dict has only "en" ship the default picture only; names with
# "ja" and "ru" but no "de" fall back to English in German, as the game expects.
TEXTS = {
    # --- with Japanese, Russian and German pictures (44 names) ---
    "back": (MEDIUM, "text", {"en": "Back", "ja": "もどる", "ru": "Назад", "de": "Zurück"}),
    "best_record": (SMALL, "text", {"en": "Best record", "ja": "ベスト記録", "ru": "Лучший результат", "de": "Bestleistung"}),
    "boss_time": (SMALL, "text", {"en": "Boss time", "ja": "ボス撃破タイム", "ru": "Время босса", "de": "Bosszeit"}),
    "button_cancel": (SMALL, "text", {"en": "Cancel", "ja": "キャンセル", "ru": "Отмена", "de": "Abbrechen"}),
    "button_fire": (SMALL, "text", {"en": "Shot", "ja": "ショット", "ru": "Огонь", "de": "Schuss"}),
    "button_focus": (SMALL, "text", {"en": "Slow move", "ja": "低速移動", "ru": "Медленно", "de": "Langsam"}),
    "button_pause": (SMALL, "text", {"en": "Pause", "ja": "ポーズ", "ru": "Пауза", "de": "Pause"}),
    "could_not_save": (SMALL, "small", {"en": "Could not save", "ja": "保存できませんでした", "ru": "Не удалось сохранить", "de": "Speichern fehlgeschlagen"}),
    "deaths": (SMALL, "text", {"en": "Deaths", "ja": "被弾数", "ru": "Потери", "de": "Verluste"}),
    "end_credits_game_design": (LARGE, "text", {"en": "Game design", "ja": "ゲームデザイン", "ru": "Геймдизайн", "de": "Spieldesign"}),
    "end_credits_music": (LARGE, "text", {"en": "Music", "ja": "音楽", "ru": "Музыка", "de": "Musik"}),
    "end_credits_sounds": (LARGE, "text", {"en": "Sound effects", "ja": "効果音", "ru": "Звуковые эффекты", "de": "Soundeffekte"}),
    "endless": (MEDIUM, "text", {"en": "Endless", "ja": "エンドレス", "ru": "Бесконечный", "de": "Endlos"}),
    "endless_left": (SMALL, "text", {"en": "Endless mode", "ja": "エンドレスモード", "ru": "Бесконечный режим", "de": "Endlosmodus"}),
    "exit": (MEDIUM, "text", {"en": "Exit", "ja": "やめる", "ru": "Выйти", "de": "Zum Titel"}),
    "exit_without_saving": (SMALL, "text", {"en": "Exit without saving", "ja": "保存せずに戻る", "ru": "Выйти без сохранения", "de": "Ohne Speichern zurück"}),
    "frame_rate": (SMALL, "text", {"en": "Frame rate", "ja": "フレームレート", "ru": "Частота кадров", "de": "Bildrate"}),
    "fullscreen": (SMALL, "text", {"en": "Full screen", "ja": "フルスクリーン", "ru": "Полный экран", "de": "Vollbild"}),
    "gamepad_settings": (SMALL, "text", {"en": "Gamepad buttons", "ja": "パッドのボタン", "ru": "Кнопки геймпада", "de": "Gamepad-Tasten"}),
    "instruction_1": (SMALL, "small", {
        "en": "Move: arrow keys    Shot: Z    Slow: Shift    Pause: Esc",
        "ja": "移動：方向キー　　ショット：Z　　低速：Shift　　ポーズ：Esc",
        "ru": "Движение: стрелки    Огонь: Z    Медленно: Shift    Пауза: Esc",
        "de": "Bewegen: Pfeiltasten    Schuss: Z    Langsam: Umschalt    Pause: Esc"}),
    "instruction_2": (SMALL, "small", {
        "en": "Hold Z to start", "ja": "Zキーを押し続けるとスタート",
        "ru": "Удерживайте Z, чтобы начать", "de": "Z gedrückt halten zum Starten"}),
    "language": (SMALL, "text", {"en": "Language", "ja": "言語", "ru": "Язык", "de": "Sprache"}),
    "language_code": (SMALL, "value", {"en": "English", "ja": "日本語", "ru": "Русский", "de": "Deutsch"}),
    "mode": (MEDIUM, "text", {"en": "Mode", "ja": "モード", "ru": "Режим", "de": "Modus"}),
    "moving_speed_high": (SMALL, "text", {"en": "Normal speed", "ja": "通常の移動速度", "ru": "Обычная скорость", "de": "Normales Tempo"}),
    "moving_speed_low": (SMALL, "text", {"en": "Slow speed", "ja": "低速時の移動速度", "ru": "Медленная скорость", "de": "Langsames Tempo"}),
    "music_volume": (SMALL, "text", {"en": "Music volume", "ja": "音楽の音量", "ru": "Громкость музыки", "de": "Musiklautstärke"}),
    "no": (SMALL, "value", {"en": "No", "ja": "いいえ", "ru": "Нет", "de": "Nein"}),
    "overwrite": (SMALL, "text", {"en": "Replace the best record?", "ja": "ベスト記録を更新しますか？", "ru": "Заменить лучший результат?", "de": "Bestleistung ersetzen?"}),
    "quit": (MEDIUM, "text", {"en": "Quit", "ja": "終了", "ru": "Выход", "de": "Beenden"}),
    "reboot_required": (SMALL, "note", {"en": "Takes effect after a restart", "ja": "再起動後に反映されます", "ru": "После перезапуска", "de": "Wirkt nach einem Neustart"}),
    "reset_to_default": (SMALL, "text", {"en": "Reset to defaults", "ja": "初期設定に戻す", "ru": "Сбросить настройки", "de": "Standardwerte"}),
    "restart": (MEDIUM, "text", {"en": "Restart", "ja": "やりなおす", "ru": "Заново", "de": "Neustart"}),
    "result": (SMALL, "text", {"en": "Result", "ja": "リザルト", "ru": "Результат", "de": "Ergebnis"}),
    "resume": (MEDIUM, "text", {"en": "Resume", "ja": "再開", "ru": "Продолжить", "de": "Weiter"}),
    "save_and_exit": (SMALL, "text", {"en": "Save and exit", "ja": "保存して戻る", "ru": "Сохранить и выйти", "de": "Speichern und zurück"}),
    "saving": (SMALL, "small", {"en": "Saving…", "ja": "保存中…", "ru": "Сохранение…", "de": "Speichern…"}),
    "screen_size": (SMALL, "text", {"en": "Screen size", "ja": "画面サイズ", "ru": "Размер экрана", "de": "Bildschirmgröße"}),
    "settings": (MEDIUM, "text", {"en": "Settings", "ja": "設定", "ru": "Настройки", "de": "Einstellungen"}),
    "sound_effect_volume": (SMALL, "text", {"en": "Effects volume", "ja": "効果音の音量", "ru": "Громкость звуков", "de": "Effektlautstärke"}),
    "start": (MEDIUM, "text", {"en": "Start", "ja": "スタート", "ru": "Начать", "de": "Start"}),
    "thank_you": (LARGE, "text", {"en": "Thank you for playing!", "ja": "遊んでくれてありがとう！", "ru": "Спасибо за игру!", "de": "Danke fürs Spielen!"}),
    "time": (SMALL, "text", {"en": "Time", "ja": "タイム", "ru": "Время", "de": "Zeit"}),
    "yes": (SMALL, "value", {"en": "Yes", "ja": "はい", "ru": "Да", "de": "Ja"}),
    # --- with Japanese and Russian pictures only (5 names) ---
    "credits": (MEDIUM, "text", {"en": "Credits", "ja": "クレジット", "ru": "Авторы"}),
    "kills": (SMALL, "text", {"en": "Kills", "ja": "撃破数", "ru": "Сбито"}),
    "level": (MEDIUM, "text", {"en": "Stage", "ja": "ステージ", "ru": "Уровень"}),
    "level_left": (SMALL, "text", {"en": "Stage", "ja": "ステージ", "ru": "Уровень"}),
    "normal": (MEDIUM, "text", {"en": "Normal", "ja": "ノーマル", "ru": "Обычный"}),
    # --- default picture only (23 names) ---
    **{str(d): (SMALL, "glyph", {"en": str(d)}) for d in range(10)},
    "percent": (SMALL, "glyph", {"en": "%"}),
    "colon": (SMALL, "glyph", {"en": ":"}),
    "less_than": (SMALL, "glyph", {"en": "<"}),
    "more_than": (SMALL, "glyph", {"en": ">"}),
    "1920x1080": (SMALL, "value", {"en": "1920 × 1080"}),
    "1728x1080": (SMALL, "value", {"en": "1728 × 1080"}),
    "1440x1080": (SMALL, "value", {"en": "1440 × 1080"}),
    "720x960": (SMALL, "value", {"en": "720 × 960"}),
    "720x1280": (SMALL, "value", {"en": "720 × 1280"}),
    "changed_fps": (SMALL, "notice", {"en": "Frame rate lowered to 30 fps"}),
    "low_fps": (SMALL, "notice", {"en": "Low frame rate"}),
    "ok_narrow": (SMALL, "text", {"en": "OK"}),
    "version": (SMALL, "small", {"en": "Kestrune 1.0.4 demo"}),
}

# Fixed picture widths and the glyph box inside them (x from, x to).
GLYPH_BOXES = {
    **{str(d): (DIGIT_WIDTH, (18, 38)) for d in range(10)},
    "colon": (DIGIT_WIDTH, (18, 38)),
    "percent": (PERCENT_WIDTH, (2, 26)),
    "less_than": (BRACKET_WIDTH, (22, 34)),
    "more_than": (BRACKET_WIDTH, (30, 42)),
}

# Widest glyph run a value text may have so that it fits between its brackets
# on the settings screen (centred on x 190, brackets at 105/215 or 75/245).
VALUE_MAX_TEXT_WIDTH = {"language_code": 92, "yes": 92, "no": 92}
SIZE_VALUE_MAX_TEXT_WIDTH = 144
# A note sits 25 pixels under the screen size's value and 21 over the frame rate's:
# its ink (rim included) stays within these rows of its 40-pixel frames, whose
# middle is row 20, and within this width, between the size value's brackets.
NOTE_INK_ROWS = (7, 28)
NOTE_MAX_INK_WIDTH = 190


def text_files():
    """(asset id, text name, language, frame height, style, wording) for every text picture."""
    out = []
    for name, (height, style, words) in TEXTS.items():
        for lang in LANGUAGES:
            if lang not in words:
                continue
            suffix = "" if lang == "en" else "_" + lang
            out.append(("assets/images/texts/%s%s.png" % (name, suffix), name, lang, height, style, words[lang]))
    return out


# ---------------------------------------------------------------------------
# Sprite sheets
# ---------------------------------------------------------------------------
# Actors show frame i when turned i degrees clockwise from "up" (180 frames
# cover a half turn; a shape with k-fold symmetry, k even, needs 360/k).

def grid(frame_w, frame_h, count, columns):
    rows = (count + columns - 1) // columns
    return {"frame": (frame_w, frame_h), "count": count, "columns": columns,
            "size": (frame_w * columns, frame_h * rows)}


def strip(frame, count):
    return {"frame": (frame, frame), "count": count, "columns": count, "size": (frame * count, frame)}


SHEETS = {
    "assets/images/player.png": grid(72, 72, 180, 20),
    "assets/images/enemy.png": grid(72, 72, 90, 15),
    "assets/images/player_bullet.png": grid(46, 46, 180, 20),
    "assets/images/enemy_bullet.png": grid(46, 46, 180, 20),
    "assets/images/boss_1.png": grid(116, 116, 60, 12),
    "assets/images/boss_2.png": grid(130, 130, 90, 15),
    "assets/images/boss_3.png": grid(144, 144, 60, 12),
    "assets/images/boss_4.png": grid(174, 174, 45, 9),
    "assets/images/boss_4_true.png": grid(264, 264, 60, 12),
    "assets/images/boss_appearance.png": grid(120, 120, 60, 12),
    # explosions cut with the default frame size: single rows
    "assets/images/bullet_explosion_1.png": strip(34, 24),
    "assets/images/bullet_explosion_2.png": strip(50, 24),
    "assets/images/bullet_explosion_3.png": strip(50, 24),
    "assets/images/actor_explosion_1.png": strip(132, 30),
    "assets/images/actor_explosion_2.png": strip(180, 30),
    "assets/images/actor_explosion_3.png": strip(180, 30),
    "assets/images/player_explosion_even.png": grid(200, 200, 30, 10),
    "assets/images/player_explosion_odd.png": grid(290, 290, 30, 10),
}

# The player's life displays: 60 frames, 6 per row, 10 rows.
LIFE_FRAME = {1: 90, 2: 120, 3: 120, 4: 138, 5: 138}
for _n in range(1, 6):
    SHEETS["assets/images/player_life_%d.png" % _n] = grid(LIFE_FRAME[_n], LIFE_FRAME[_n], 60, 6)
    SHEETS["assets/images/player_lost_%d_%d.png" % (_n, _n - 1)] = grid(LIFE_FRAME[_n], LIFE_FRAME[_n], 60, 6)
    SHEETS["assets/images/player_extend_%d_%d.png" % (_n - 1, _n)] = grid(2 * LIFE_FRAME[_n], 2 * LIFE_FRAME[_n], 60, 6)

# Sheets whose frames are packed instead of laid out in a grid (their "size" is the grid they are
# drawn from): each frame cut to the pixels it shows, frames that repeat an earlier one stored
# once. PACKED_FRAMES lists where each frame lies on the packed picture.
PACKED_SHEETS = (["assets/images/actor_explosion_%d.png" % _n for _n in range(1, 4)]
                 + ["assets/images/player_explosion_even.png", "assets/images/player_explosion_odd.png"]
                 + ["assets/images/player_life_%d.png" % _n for _n in range(1, 6)]
                 + ["assets/images/player_lost_%d_%d.png" % (_n, _n - 1) for _n in range(1, 6)]
                 + ["assets/images/player_extend_%d_%d.png" % (_n - 1, _n) for _n in range(1, 6)]
                 + ["assets/images/enemy_bullet.png", "assets/images/player_bullet.png"]
                 + ["assets/images/bullet_explosion_%d.png" % _n for _n in range(1, 4)])
PACKED_FRAMES = "assets/data/packed_frames.txt"
# Packed sheets whose frames are cut into pieces on a grid of this many pixels: only the pieces
# that hold what a frame shows are stored (a life display's pips and glow cover a tenth to a
# sixth of its frame, scattered round a ring), and the frame is drawn as those pieces.
PIECE_SHEETS = {_id: 8 for _id in PACKED_SHEETS if _id.startswith(("assets/images/player_life_",
                                                                     "assets/images/player_lost_",
                                                                     "assets/images/player_extend_"))}

# Sparks: 18 x 18 frames, four variants per frame count.
PARTICLE_COLUMNS = {15: 5, 30: 5, 60: 10, 90: 10, 120: 10}
for _n, _cols in PARTICLE_COLUMNS.items():
    for _v in range(1, 5):
        SHEETS["assets/images/particles/particle_%df_%d.png" % (_n, _v)] = grid(18, 18, _n, _cols)

# ---------------------------------------------------------------------------
# Single pictures
# ---------------------------------------------------------------------------

SCREEN_SIZES = [(1920, 1080), (1728, 1080), (1440, 1080), (720, 960), (720, 1280)]


def size_name(size):
    return "%dx%d" % size


def play_field_origin(size):
    """Top-left corner of the 640 x 930 play field in a window of this size."""
    w, h = size
    dx, dy = (-10, 0) if size == (720, 960) else (0, -20)
    return ((w - 640) // 2 + dx, (h - 930) // 2 + dy)


PLAY_FIELD = (640, 930)


def title_light_pool(size):
    """Centre x, y and radii of the light ellipse behind the title menu."""
    w, h = size
    return (w / 2, h / 2 - 70 + 60, 330, 500)

IMAGES = {
    "assets/images/player_hitbox.png": (16, 16),
    "assets/images/logotype.png": (600, 190),
    "assets/images/background_logo_horizontal.png": (300, 52),
    "assets/images/background_logo_vertical.png": (40, 330),
    "assets/images/credits_screen_1.png": (720, 960),
    "assets/images/credits_screen_2.png": (720, 960),
    "assets/images/end_credits_music_content.png": (593, 272),
    "assets/images/end_credits_sounds_content.png": (572, 238),
    "assets/images/end_credits_game_design_content.png": (88, 61),
    "gx/images/ui/button.png": (80, 60),
    "gx/images/logo/default.png": (16, 16),
}
for _s in SCREEN_SIZES:
    IMAGES["assets/images/background_%s.png" % size_name(_s)] = _s
    IMAGES["assets/images/title_background_%s.png" % size_name(_s)] = _s

# The engine's built-in pictures that its classes load by resource name.
# path under src/gx/assets -> (size, class that carries it)
ENGINE_IMAGES = {
    "images/system/logo_light.png": ((64, 64), "gx.system._GxPreloader.GraphicLogoLight"),
    "images/system/logo_corners.png": ((64, 64), "gx.system._GxPreloader.GraphicLogoCorners"),
    "images/system/logo.png": ((100, 100), "gx.system.GraphicLogo"),
    "images/system/virtual_input.png": ((399, 183), "gx.system.GraphicVirtualInput"),
    "images/input/cursor.png": ((24, 32), "gx.input.mouse._GxMouse.GraphicCursor"),
    "images/debug/maximize_button.png": ((10, 10), "gx.system.debug.stats._Stats.GraphicMaximizeButton"),
    "images/debug/minimize_button.png": ((10, 10), "gx.system.debug.stats._Stats.GraphicMinimizeButton"),
    "images/debug/transform_cursor_rotate.png": ((10, 10), "gx.system.debug.interaction.tools.GraphicTransformCursorRotate"),
    "images/debug/transform_cursor_scale_xy.png": ((10, 10), "gx.system.debug.interaction.tools.GraphicTransformCursorScaleXY"),
    "images/debug/transform_cursor_scale_x.png": ((10, 10), "gx.system.debug.interaction.tools.GraphicTransformCursorScaleX"),
    "images/debug/transform_cursor_scale_y.png": ((10, 10), "gx.system.debug.interaction.tools.GraphicTransformCursorScaleY"),
    "images/debug/transform_cursor_default.png": ((11, 11), "gx.system.debug.interaction.tools.GraphicTransformCursorDefault"),
    "images/debug/transform_tool.png": ((11, 11), "gx.system.debug.interaction.tools.GraphicTransformTool"),
    "images/debug/cursor_cross.png": ((11, 11), "gx.system.debug.interaction.tools.GraphicCursorCross"),
    "images/debug/mover_tool.png": ((11, 11), "gx.system.debug.interaction.tools.GraphicMoverTool"),
    "images/debug/eraser_tool.png": ((11, 11), "gx.system.debug.interaction.tools.GraphicEraserTool"),
    "images/debug/window_handle.png": ((10, 10), "gx.system.debug._Window.GraphicWindowHandle"),
    "images/debug/interactive.png": ((11, 11), "gx.system.debug.GraphicInteractive"),
    "images/debug/close_button.png": ((8, 8), "gx.system.debug.GraphicCloseButton"),
    "images/debug/arrow_right.png": ((11, 11), "gx.system.debug.GraphicArrowRight"),
    "images/debug/arrow_left.png": ((11, 11), "gx.system.debug.GraphicArrowLeft"),
    "images/debug/console.png": ((11, 11), "gx.system.debug.GraphicConsole"),
    "images/debug/bitmap_log.png": ((11, 11), "gx.system.debug.GraphicBitmapLog"),
    "images/debug/watch.png": ((11, 11), "gx.system.debug.GraphicWatch"),
    "images/debug/stats.png": ((11, 11), "gx.system.debug.GraphicStats"),
    "images/debug/log.png": ((11, 11), "gx.system.debug.GraphicLog"),
    "images/debug/draw_debug.png": ((11, 11), "gx.system.debug._GxDebugger.GraphicDrawDebug"),
    "images/debug/gx.png": ((12, 12), "gx.system.debug._GxDebugger.GraphicGx"),
}
ENGINE_TEXT_FILES = {
    "data/virtual_input.txt": (206, "gx.system.VirtualInputData"),
}
# Frames of the on-screen controls sheet: name, x, y, width, height.
VIRTUAL_INPUT_FRAMES = [
    ("base", 266, 46, 84, 84), ("thumb", 266, 131, 52, 52),
    ("a", 0, 0, 132, 45), ("b", 0, 46, 132, 45), ("c", 0, 92, 132, 45),
    ("down", 0, 138, 132, 45), ("left", 133, 0, 132, 45), ("right", 133, 46, 132, 45),
    ("up", 133, 92, 132, 45), ("x", 266, 0, 132, 45), ("y", 133, 138, 132, 45),
]

# ---------------------------------------------------------------------------
# Fonts
# ---------------------------------------------------------------------------
# engine path -> (Debian file it is copied from, Debian copyright file, family the engine names it)
FONTS = {
    "fonts/smallpixel.ttf": ("/usr/share/fonts/truetype/misaki/misaki_gothic.ttf",
                             "/usr/share/doc/fonts-misaki/copyright", "Small Pixel"),
    "fonts/roundsans.ttf": ("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
                            "/usr/share/doc/fonts-comfortaa/copyright", "Round Sans"),
}

# ---------------------------------------------------------------------------
# Sounds and music
# ---------------------------------------------------------------------------
# sounds.yaml, in document order: category -> [(id, file, alternatives, restartable, volume, what)]
SOUND_CATEGORIES = [
    ("common_sounds", [
        ("cursor_move_sound", "cursor_move", None, 4, 1, "a wooden knock"),
        ("decision_sound", "decision", None, 10, 1, "a short button click"),
    ]),
    ("stage_sounds", [
        ("machinegun_shot_sound", "machinegun_shot", None, 18, 0.6, "rapid gun fire"),
        ("weak_shot_sound", "weak_shot_1", ["weak_shot_%d" % i for i in range(2, 8)], 4, 0.8,
         "a distant burst, seven variants played side by side"),
        ("strong_shot_sound", "strong_shot", None, 4, 0.4, "a dry gun shot"),
        ("windy_shot_sound", "windy_shot", None, 4, 0.5, "a gun shot with a breathy tail"),
        ("break_sound_1", "break_1", None, 4, 0.3, "an icy shimmer"),
        ("break_sound_2", "break_2", None, 4, 0.3, "the icy shimmer, higher"),
        ("break_sound_3", "break_3", None, 4, 0.3, "the icy shimmer, lower"),
        ("pop_sound", "pop", None, 4, 0.3, "a balloon pop"),
        ("hit_sound", "hit", None, 4, 0.25, "a dull punch"),
        ("loud_hit_sound", "hit", None, 4, 0.6, "the punch, louder"),
        ("boss_pre_appearance_sound", "boss_pre_appearance", None, 4, 0.2, "a rising teleport sweep"),
        ("boss_post_appearance_sound_1", "boss_post_appearance_1", None, 4, 1, "a heavy impact"),
        ("boss_post_appearance_sound_2", "boss_post_appearance_2", None, 4, 1, "a ringing metal clash"),
        ("player_damage_sound", "glass_break_1", None, 4, 1, "breaking glass"),
        ("boss_damage_sound_1", "glass_break_2", None, 4, 1, "breaking glass, second take"),
        ("boss_damage_sound_2", "glass_break_3", None, 4, 1, "breaking glass, third take"),
        ("boss_damage_sound_3", "glass_break_4", None, 4, 1, "breaking glass, fourth take"),
        ("boss_destruction_sound", "glass_break_large", None, 4, 1, "a large pane shattering"),
        ("player_extend_sound", "extend", None, 4, 1, "a bright two-tone signal"),
    ]),
    ("common_loading_sounds", [
        ("load_complete_sound", "load_complete", None, 4, 1, "a soft chime"),
        ("game_start_sound", "game_start", None, 4, 1, "a sonar ping"),
    ]),
    ("loading_sounds_1", [("loading_sound", "loading_drone", None, 4, 1, "a low ambient drone")]),
    ("loading_sounds_2", [("loading_sound", "loading_rain", None, 4, 1, "steady rain")]),
    ("loading_sounds_3", [("loading_sound", "loading_winter_birds", None, 4, 1, "birds in winter woods (no file yet)")]),
    ("loading_sounds_4", [("loading_sound", "loading_train", None, 4, 1, "inside a moving train (no file yet)")]),
    ("loading_sounds_endless_calmness", [("loading_sound", "loading_kitchen", None, 4, 1, "quiet kitchen clatter")]),
]
# Sound files that entries name but that are deliberately not shipped.
SOUNDS_WITHOUT_FILE = {"loading_winter_birds", "loading_train"}

# music.yaml, in document order: (id, file name, volume, shipped?)
MUSIC = [
    ("title_bgm", "title", 1, True),
    ("stage_1_bgm", "stage_1", 1, True),
    ("boss_1_bgm", "boss_1", 1, True),
    ("stage_2_bgm", "stage_2", 1, True),
    ("boss_2_bgm", "boss_2", 1, True),
    ("stage_3_bgm", "stage_3", 1, False),
    ("boss_3_bgm", "boss_3", 1, False),
    ("stage_4_bgm", "stage_4", 1, False),
    ("boss_4_bgm_1", "boss_4_1", 1, False),
    ("boss_4_bgm_2", "boss_4_2", 1, False),
    ("end_credits_bgm", "end_credits", 0.9, False),
    ("endless_calmness_bgm", "endless_calmness", 1, True),
]
MUSIC_SECONDS = (60, 120)

ENGINE_SOUNDS = ["sounds/beep.ogg", "sounds/gx.ogg"]

# ---------------------------------------------------------------------------
# Stage table (stages.yaml)
# ---------------------------------------------------------------------------
STAGES = [
    ("stage_1", {"loading_sounds_category": "loading_sounds_1", "stage_music_list": ["stage_1_bgm"],
                 "boss_music_list": ["boss_1_bgm"], "bloc_pattern": "1_stage", "next_stage": "stage_2",
                 "stage_bloc_file": "bloc_stage_1", "boss_bloc_file": "bloc_boss_1",
                 "instruction": True, "name_text_file": 1}),
    ("stage_2", {"loading_sounds_category": "loading_sounds_2", "stage_music_list": ["stage_2_bgm"],
                 "boss_music_list": ["boss_2_bgm"], "bloc_pattern": "2_stage", "next_stage": "stage_3",
                 "stage_bloc_file": "bloc_stage_2", "boss_bloc_file": "bloc_boss_2",
                 "last_demo_level": True, "name_text_file": 2}),
    ("stage_3", {"loading_sounds_category": "loading_sounds_3", "stage_music_list": ["stage_3_bgm"],
                 "boss_music_list": ["boss_3_bgm"], "bloc_pattern": "3_stage", "next_stage": "stage_4",
                 "stage_bloc_file": "bloc_stage_3", "boss_bloc_file": "bloc_boss_3",
                 "name_text_file": 3}),
    ("stage_4", {"loading_sounds_category": "loading_sounds_4", "stage_music_list": ["stage_4_bgm"],
                 "boss_music_list": ["boss_4_bgm_1", "boss_4_bgm_2"], "bloc_pattern": "4_stage",
                 "stage_bloc_file": "bloc_stage_4", "boss_bloc_file": "bloc_boss_4",
                 "last_level": True, "name_text_file": 4}),
    ("endless_calmness", {"loading_sounds_category": "loading_sounds_endless_calmness",
                          "stage_music_list": ["endless_calmness_bgm"],
                          "stage_bloc_file": "bloc_endless_calmness", "endless": True}),
]
STAGE_KEY_ORDER = ["loading_sounds_category", "stage_music_list", "boss_music_list", "bloc_pattern",
                   "next_stage", "stage_bloc_file", "boss_bloc_file", "last_level", "last_demo_level",
                   "endless", "name_text_file", "instruction"]

DATA_FILES = ["assets/data/settings.yaml", "assets/data/stages.yaml",
              "assets/data/music.yaml", "assets/data/sounds.yaml"]

# Ids that code builds by concatenation: prefix + text + suffix patterns the
# check script can expand from the tables above.
def all_asset_ids():
    """Every asset id the game and the engine name, with where it lives on disk."""
    ids = {}
    for asset_id, *_ in text_files():
        ids[asset_id] = asset_id
    for asset_id in list(SHEETS) + list(IMAGES):
        ids[asset_id] = _disk(asset_id)
    for _, entries in SOUND_CATEGORIES:
        for _id, file_name, alts, *_ in entries:
            for f in [file_name] + (alts or []):
                if f not in SOUNDS_WITHOUT_FILE:
                    ids["assets/sounds/%s.wav" % f] = "assets/sounds/%s.wav" % f
    for _id, file_name, _vol, shipped in MUSIC:
        if shipped:
            ids["assets/music/%s.ogg" % file_name] = "assets/music/%s.ogg" % file_name
    for p in ENGINE_SOUNDS + list(FONTS):
        ids["gx/" + p] = "src/gx/assets/" + p
    for p in DATA_FILES:
        ids[p] = p
    return ids


def _disk(asset_id):
    if asset_id.startswith("gx/"):
        return "src/gx/assets/" + asset_id[3:]
    return asset_id
