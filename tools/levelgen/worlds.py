"""The descriptions levelgen.py makes worlds 3 to 11 from: a theme per world (the room of the
house it is: walls, floors, furniture, rugs, things on the walls) and ten levels per world.

A level: size (cells), split (inner walls), sealed (how many of them have no doorway, so
tubes must join the rooms), cover (short free walls), furniture (pieces), cheese, big, black,
robot, hero (cats), hide (vases and plants near the cats' routes), loops (share of cats that
walk round furniture rather than back and forth), tubes (extra tube networks), slow (patches
of honey), oil, traps, holes, spikes, arrows, pickups (object kinds), idea (what the level
shows, written into the map). The way the generator found to win each level is written into
the map's "route" property.
"""

O = "Objs/"

THEMES = {
    "kitchen": dict(
        walls="Walls03", floors={(15, 10): "Floor02", (20, 13): "Floor01"},
        against=[O + "ComoFruits.png", O + "ComoTray.png", O + "ComoOrange.png", O + "Showcase.png", O + "Shelf.png"],
        free=[O + "TableYellow.png", O + "TableRed.png", O + "TableBrown.png", O + "Table2Plants.png", O + "TableVase.png"],
        small=[O + "BoxesSmall.png", O + "Lamp.png"],
        rugs=[O + "Carpet04.png", O + "Carpet09Long.png"], rug_count=1,
        wall_top=[O + "WindowSmall.png", O + "WindowBig.png", O + "PicGreen.png"], wall_inner=[O + "PicGreen.png"],
        decor=[O + "Orange1.png", O + "Orange2.png"]),
    "bathroom": dict(
        walls="Walls02", floors={(15, 10): "Floor05", (20, 13): "Floor03", (24, 16): "Floor04"},
        against=[O + "ComoBlue.png", O + "ComoPaper.png", O + "Shelf.png"],
        free=[O + "TableGlass.png", O + "Boxes.png", O + "PixBoxes.png"],
        small=[O + "BoxesSmall.png", O + "LampElegant.png"],
        rugs=[O + "Carpet03.png", O + "Carpet04.png"], rug_count=1,
        wall_top=[O + "WindowSmall.png", O + "PicModernArt1.png", O + "PicModernArt3.png"],
        wall_inner=[O + "PicGreen.png"], decor=[O + "FloorGlossy1.png", O + "FloorGlossy3.png"]),
    "hall": dict(
        walls="Walls01", floors={(15, 10): "Floor01", (20, 13): "Floor02", (24, 16): "Floor04", (30, 20): "Floor12"},
        against=[O + "ComoBrown.png", O + "Showcase.png", O + "Shelf.png", O + "ComoBooks.png"],
        free=[O + "TableGlass.png", O + "TablePlant.png", O + "Boxes.png"],
        small=[O + "Lamp.png", O + "LampElegant.png", O + "BoxesSmall.png"],
        rugs=[O + "Carpet09Long.png", O + "Carpet07Vintage.png", O + "Carpet06Vintage.png"], rug_count=1,
        wall_top=[O + "PicHouse.png", O + "PicMen.png", O + "3Pic.png", O + "WindowBig.png"],
        wall_inner=[O + "PicGreen.png"], decor=[O + "Manhole.png"]),
    "playroom": dict(
        walls="Walls03", floors={(15, 10): "Floor03", (20, 13): "Floor02", (24, 16): "Floor03", (30, 20): "Floor15"},
        against=[O + "ComoOrange.png", O + "ComoBlue.png", O + "ComoBooks.png"],
        free=[O + "PixBoxes.png", O + "Boxes.png", O + "TableYellow.png", O + "TableRed.png"],
        small=[O + "BoxesSmall.png", O + "Books.png"],
        rugs=[O + "Carpet01.png", O + "Carpet02.png", O + "Carpet05.png"], rug_count=1,
        wall_top=[O + "PicModernArt1.png", O + "PicModernArt2.png", O + "3Pic2.png", O + "WindowSmall.png"],
        wall_inner=[O + "PicGreen.png"], decor=[O + "Orange2.png"]),
    "living": dict(
        walls="Walls02", floors={(15, 10): "Floor02", (20, 13): "Floor04", (24, 16): "Floor01", (30, 20): "Floor11"},
        against=[O + "Sofa.png", O + "SofaVintage.png", O + "SofaSmall.png", O + "ComoBrown.png", O + "Showcase.png"],
        free=[O + "TableGlass.png", O + "TablePlant.png", O + "TableVase.png"],
        small=[O + "LampElegant.png", O + "Lamp.png"],
        rugs=[O + "Carpet01.png", O + "Carpet06Vintage.png", O + "Carpet07Vintage.png", O + "Carpet05.png"], rug_count=2,
        wall_top=[O + "WindowBig.png", O + "PicBig.png", O + "PicBigTrees.png", O + "3Pic.png"],
        wall_inner=[O + "PicGreen.png"], decor=[O + "FloorGlossy1.png"]),
    "study": dict(
        walls="Walls01", floors={(15, 10): "Floor03", (20, 13): "Floor01", (24, 16): "Floor05", (30, 20): "Floor14"},
        against=[O + "Shelf.png", O + "ComoBooks.png", O + "Showcase.png", O + "ComoPaper.png"],
        free=[O + "TableBrown.png", O + "TableGlass.png", O + "Boxes.png"],
        small=[O + "Books.png", O + "LampElegant.png"],
        rugs=[O + "Carpet06Vintage.png", O + "Carpet07Vintage.png", O + "Carpet03.png"], rug_count=1,
        wall_top=[O + "Worldmap.png", O + "PicMen.png", O + "PicHouse.png", O + "BlackWindow.png"],
        wall_inner=[O + "PicGreen.png"], decor=[]),
    "attic": dict(
        walls="Walls01", floors={(20, 13): "Floor03", (24, 16): "Floor04", (30, 20): "Floor13"},
        against=[O + "PixBoxes.png", O + "ComoBrown.png", O + "Shelf.png"],
        free=[O + "Boxes.png", O + "PixBoxes.png", O + "Boxes.png"],
        small=[O + "BoxesSmall.png", O + "Books.png"],
        rugs=[O + "Carpet04.png"], rug_count=0,
        wall_top=[O + "BlackWindow.png", O + "WindowSmall.png"], wall_inner=[O + "PicGreen.png"],
        decor=[O + "Crack1.png", O + "Crack2.png", O + "Glass.png"], corners=[O + "Web.png"]),
    "dining": dict(
        walls="Walls03", floors={(15, 10): "Floor01", (20, 13): "Floor04", (24, 16): "Floor02", (30, 20): "Floor14"},
        against=[O + "Showcase.png", O + "ComoTray.png", O + "ComoFruits.png", O + "SofaSmall.png"],
        free=[O + "TableBrown.png", O + "Table2Plants.png", O + "TableRed.png", O + "TableVase.png"],
        small=[O + "LampElegant.png", O + "Lamp.png"],
        rugs=[O + "Carpet07Vintage.png", O + "Carpet02.png"], rug_count=1,
        wall_top=[O + "PicBig.png", O + "WindowBig.png", O + "3Pic.png"], wall_inner=[O + "PicGreen.png"],
        decor=[O + "FloorGlossy3.png"]),
    "bedroom": dict(
        walls="Walls02", floors={(15, 10): "Floor05", (20, 13): "Floor01", (24, 16): "Floor05", (30, 20): "Floor15"},
        against=[O + "SofaVintage.png", O + "Sofa.png", O + "ComoBlue.png", O + "ComoPaper.png", O + "Shelf.png"],
        free=[O + "TableGlass.png", O + "TablePlant.png", O + "Boxes.png"],
        small=[O + "LampElegant.png", O + "Books.png"],
        rugs=[O + "Carpet05.png", O + "Carpet06Vintage.png", O + "Carpet07Vintage.png"], rug_count=2,
        wall_top=[O + "WindowBig.png", O + "PicBigTrees.png", O + "PicModernArt3.png"],
        wall_inner=[O + "PicGreen.png"], decor=[O + "FloorGlossy1.png"]),
}

WORLD_THEME = {3: "kitchen", 4: "bathroom", 5: "hall", 6: "playroom", 7: "living", 8: "study",
               9: "attic", 10: "dining", 11: "bedroom"}

S, M, L, XL = (15, 10), (20, 13), (24, 16), (30, 20)
CLOCK, PEPPER, HEART, CAKE, DOG, HAT = 130, 131, 132, 133, 134, 135


def lv(idea, size, **kw):
    kw.setdefault("cheese", 6)
    kw.setdefault("big", 1)
    return dict(idea=idea, size=size, **kw)


LEVELS = {
    3: [
        lv("a robot kitten: it notices the mouse only close by", S, split=1, robot=1, cheese=7, hide=1, seed=3000),
        lv("two kittens on their rounds", S, split=2, robot=2, cheese=8, hide=1, seed=3066),
        lv("kittens in two rooms", M, split=2, robot=2, cheese=7, hide=1, seed=3103),
        lv("a black cat among the kittens", M, split=2, robot=2, black=1, cheese=8, hide=2, seed=3152),
        lv("three kittens, two big cheeses", M, split=3, robot=3, cheese=8, big=2, hide=2, seed=3206),
        lv("the clock buys time", M, split=3, robot=3, black=1, cheese=9, hide=2, pickups=[CLOCK], seed=3252),
        lv("four kittens round the counters", M, split=3, cover=1, robot=4, cheese=10, big=2, hide=2, pickups=[CLOCK],
           seed=3320),
        lv("the kitchen scrolls", L, split=3, robot=4, cheese=10, big=2, hide=3, pickups=[CLOCK], seed=3359),
        lv("kittens and a cat in a big kitchen", L, split=4, robot=4, black=1, cheese=11, big=2, hide=3, pickups=[CLOCK],
           seed=3409),
        lv("five kittens: the busiest kitchen", L, split=4, cover=1, robot=5, black=1, cheese=12, big=3, hide=3,
           pickups=[CLOCK], seed=3458),
    ],
    4: [
        lv("honey on the floor slows the mouse", S, split=1, black=1, slow=2, cheese=7, hide=1, seed=4007),
        lv("oil makes the mouse slide", S, split=2, black=1, slow=1, oil=2, cheese=7, hide=1, seed=4057),
        lv("oil and a kitten", M, split=2, black=1, robot=1, slow=2, oil=2, cheese=7, hide=1, seed=4104),
        lv("two cats and sticky floors", M, split=2, black=2, slow=2, oil=3, cheese=8, hide=2, seed=4152),
        lv("a larger bathroom", M, split=3, black=2, slow=3, oil=3, big=2, cheese=8, hide=2, seed=4200),
        lv("slow floor where the cats walk", L, split=3, cover=1, black=2, robot=1, slow=3, oil=3, cheese=8, hide=2,
           seed=4253),
        lv("a snap trap by the tub", M, split=3, black=2, robot=1, slow=3, oil=4, traps=1, cheese=9, hide=2, seed=4303),
        lv("oil everywhere", L, split=3, black=2, robot=2, slow=4, oil=5, cheese=9, hide=3, seed=4351),
        lv("the laundry", L, split=4, black=3, robot=1, slow=4, oil=5, cheese=10, big=2, hide=3, seed=4404),
        lv("the wet floor of the great bathroom", XL, split=5, black=3, robot=2, slow=5, oil=6, traps=1, cheese=11,
           big=2, hide=4, seed=4450),
    ],
    5: [
        lv("a wall without a door: ride the tube", S, split=1, sealed=1, black=1, cheese=7, hide=1, seed=5003),
        lv("three rooms, two joined by a tube", M, split=2, sealed=1, black=1, cheese=8, hide=1, seed=5073),
        lv("two colours of tube", M, split=2, sealed=2, black=1, robot=1, cheese=9, hide=1, seed=5124),
        lv("the hall scrolls: a tube as a short cut", L, split=3, sealed=1, tubes=1, black=2, cheese=9, hide=1,
           seed=5183),
        lv("tubes in a larger hall", L, split=3, sealed=2, tubes=1, black=2, cheese=9, hide=2, seed=5220),
        lv("three sealed rooms, tubes across the hall", L, split=3, sealed=3, black=2, robot=1, cheese=10, big=2,
           hide=2, seed=5270),
        lv("choose the right tube", L, split=4, sealed=2, tubes=2, black=2, robot=1, cheese=10, hide=2, seed=5321),
        lv("a network of tubes", XL, split=4, sealed=3, tubes=1, black=3, cheese=11, big=2, hide=2, seed=5373),
        lv("the long hall", XL, split=5, sealed=4, tubes=1, black=3, robot=1, cheese=12, big=2, hide=3, seed=5420),
        lv("every colour of tube", XL, split=6, sealed=4, tubes=2, black=4, robot=1, cheese=12, big=3, hide=3,
           seed=5450),
    ],
    6: [
        lv("spikes rise and sink: cross them while they are down", S, split=1, black=1, spikes=1, arrows=1, cheese=7,
           hide=1, seed=6005),
        lv("spiked doorways", M, split=2, black=1, spikes=2, arrows=2, cheese=7, hide=1, seed=6051),
        lv("spikes and a kitten", M, split=2, black=1, robot=1, spikes=3, arrows=2, cheese=8, hide=1, seed=6107),
        lv("a larger playroom", M, split=2, black=2, spikes=3, arrows=3, cheese=8, hide=2, seed=6150),
        lv("a hole by the spikes", M, split=3, black=2, spikes=3, arrows=2, holes=1, cheese=8, hide=2, seed=6202),
        lv("the playroom scrolls", L, split=3, black=2, robot=1, spikes=4, arrows=3, cheese=9, big=2, hide=2, seed=6250),
        lv("timing in every doorway", L, split=3, black=2, spikes=5, arrows=3, holes=1, cheese=9, hide=2, seed=6302),
        lv("traps among the toys", L, split=4, black=3, spikes=5, arrows=4, traps=1, cheese=10, big=2, hide=3,
           seed=6350),
        lv("holes, spikes and three cats", XL, split=4, black=3, robot=1, spikes=6, arrows=4, holes=2, cheese=10, big=2,
           hide=3, seed=6402),
        lv("the great playroom", XL, split=5, black=4, robot=1, spikes=7, arrows=5, holes=2, cheese=12, big=2, hide=4,
           seed=6456),
    ],
    7: [
        lv("vases and plants: hide while a cat walks by", M, split=1, black=2, hide=3, cheese=8, seed=3),
        lv("cats round the furniture", M, split=1, black=2, hide=3, loops=0.7, cheese=9, seed=5),
        lv("three cats, three hiding places", M, split=2, black=3, hide=3, cheese=10, seed=5),
        lv("a larger living room", L, split=2, black=3, hide=4, cheese=10, furniture=13, seed=4),
        lv("a kitten among the cats", L, split=2, cover=1, black=3, robot=1, hide=4, cheese=11, furniture=13, seed=2),
        lv("the living room scrolls", L, split=3, black=4, hide=5, cheese=12, big=2, furniture=13, seed=4),
        lv("patrols round the sofas", XL, split=3, black=4, hide=5, loops=0.7, cheese=12, furniture=20, seed=2),
        lv("hide, wait, run", XL, split=3, cover=1, black=4, robot=1, hide=5, cheese=13, big=2, furniture=20, seed=4),
        lv("the great room", XL, split=4, black=5, hide=6, cheese=13, big=2, furniture=20, seed=2),
        lv("six cats at home", XL, split=5, black=6, robot=1, hide=7, cheese=14, big=3, furniture=20, seed=2),
    ],
    8: [
        lv("the hero cat and a black cat", M, split=1, hero=1, black=1, hide=2, cheese=8, seed=5),
        lv("two cats in the study", M, split=2, hero=1, black=1, hide=2, cheese=9, seed=2),
        lv("a dog stuns every cat", M, split=2, hero=1, black=2, hide=2, pickups=[DOG], cheese=10, seed=5),
        lv("the library", L, split=2, hero=1, black=2, hide=3, cheese=10, furniture=13, seed=4),
        lv("the hat: a while without fear", L, split=3, hero=1, black=2, hide=3, pickups=[HAT], cheese=11,
           furniture=13, seed=1),
        lv("the study scrolls", L, split=3, hero=1, black=3, hide=3, cheese=12, big=2, furniture=13, seed=2),
        lv("shelves and patrols", XL, split=3, cover=1, hero=1, black=3, hide=4, cheese=12, furniture=20, seed=1),
        lv("four cats among the books", XL, split=4, hero=1, black=3, robot=1, hide=4, cheese=13, big=2,
           pickups=[DOG], furniture=20, seed=1),
        lv("the great library", XL, split=4, hero=1, black=4, hide=5, cheese=13, big=2, furniture=20, seed=5),
        lv("the hero and four black cats", XL, split=5, cover=2, hero=1, black=4, hide=6, cheese=14, big=3,
           pickups=[DOG], furniture=20, seed=5),
    ],
    9: [
        lv("a room larger than the screen: the camera follows", L, split=1, black=1, cheese=8, hide=1),
        lv("the attic's two halves", L, split=2, black=2, cheese=8, hide=2, seed=2),
        lv("the whole attic", XL, split=2, black=2, cheese=9, hide=2),
        lv("boxes and walls for cover", L, split=3, cover=2, black=2, robot=1, cheese=10, big=2, hide=2, seed=5),
        lv("far corners", XL, split=3, cover=2, black=3, cheese=10, big=2, hide=3),
        lv("a kitten in the rafters", XL, split=4, cover=2, black=3, robot=1, cheese=10, big=2, hide=3, seed=4),
        lv("crowded storage", L, split=4, black=3, robot=2, cheese=10, big=2, hide=3),
        lv("the long way round", XL, split=4, cover=3, black=4, robot=1, cheese=11, big=2, hide=4, seed=1),
        lv("five cats upstairs", XL, split=5, cover=3, black=4, robot=2, cheese=12, big=2, hide=4, seed=4),
        lv("the whole attic at night", XL, split=6, cover=3, black=5, robot=2, cheese=12, big=3, hide=5, seed=2),
    ],
    10: [
        lv("kittens and a tube at dinner", M, split=2, sealed=1, robot=2, black=1, slow=1, hide=1, cheese=9, seed=5),
        lv("oil under the table", M, split=2, black=2, robot=1, oil=2, slow=1, hide=2, cheese=10, seed=3),
        lv("spikes by the sideboard", L, split=2, black=2, robot=1, spikes=2, tubes=1, hide=2, cheese=10,
           furniture=13, seed=1),
        lv("hiding at dinner", L, split=3, black=3, robot=1, hide=4, oil=2, cheese=11, furniture=13, seed=3),
        lv("tubes and honey", L, split=3, sealed=1, tubes=1, black=2, robot=2, slow=2, hide=3, cheese=12,
           furniture=13, seed=2),
        lv("the dining room scrolls", XL, split=3, sealed=1, black=3, robot=1, spikes=3, hide=3, cheese=12, big=2,
           furniture=20, seed=1),
        lv("the hero at dinner", XL, split=3, hero=1, black=2, robot=2, oil=3, slow=2, hide=3, cheese=13, big=2,
           furniture=20, seed=4),
        lv("traps and tubes", XL, split=4, sealed=2, tubes=1, black=3, robot=1, spikes=3, traps=1, hide=3, cheese=13,
           big=2, furniture=20, seed=5),
        lv("the banquet", XL, split=5, sealed=2, cover=1, hero=1, black=2, robot=2, oil=3, spikes=3, hide=5, cheese=14,
           big=2, furniture=20, seed=5),
        lv("the grand dinner", XL, split=5, sealed=2, tubes=1, hero=1, black=3, robot=2, slow=3, spikes=4, hide=6,
           cheese=14, big=3, furniture=20, seed=3),
    ],
    11: [
        lv("the bedroom: everything at once", M, split=2, hero=1, black=1, robot=1, spikes=1, hide=2, cheese=10,
           seed=1),
        lv("tubes to the dressing room", L, split=2, sealed=1, hero=1, black=2, oil=2, hide=2, cheese=11,
           furniture=13, seed=2),
        lv("under the bed", L, split=3, black=3, robot=2, slow=2, spikes=2, hide=3, cheese=12, furniture=13, seed=1),
        lv("the hero keeps watch", L, split=3, hero=1, black=3, spikes=3, holes=1, hide=3, cheese=13, big=2,
           furniture=13, seed=1),
        lv("night rounds", XL, split=3, cover=1, sealed=1, tubes=1, black=3, robot=2, hide=4, cheese=12, big=2,
           furniture=20, seed=1),
        lv("the master bedroom", XL, split=4, hero=1, black=4, oil=3, slow=2, hide=4, cheese=13, big=2, furniture=20,
           seed=1),
        lv("the dressing rooms", XL, split=4, sealed=2, tubes=1, hero=1, black=3, robot=1, spikes=3, hide=4,
           cheese=14, big=2, furniture=20, seed=1),
        lv("spikes in the dark", XL, split=5, black=4, robot=2, spikes=5, holes=2, hide=5, cheese=14, big=2,
           furniture=20, seed=2),
        lv("the whole upstairs", XL, split=5, sealed=2, tubes=2, hero=1, black=4, robot=2, oil=3, spikes=3, hide=5,
           cheese=12, big=2, furniture=16, seed=12),
        lv("the last room of the house", XL, split=6, sealed=3, tubes=2, hero=1, black=4, robot=2, slow=3, oil=3,
           spikes=4, traps=1, hide=7, cheese=14, big=3, furniture=20, seed=8),
    ],

}
