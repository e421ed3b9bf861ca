#!/usr/bin/env python3
"""Adds (or refreshes) the search task's objects in scenes/CrazyLevelScene.json (ids "srch_"), plus the
hide component and bag on the husband and the ball under the level director. Idempotent; it
re-reads the file right before writing and keeps its format (json indent 1). Run from anywhere."""
import copy, json, os, sys

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'scenes', 'CrazyLevelScene.json')
s = open(PATH).read()
d = json.loads(s)
assert json.dumps(d, indent=1) == s, "format changed: refusing to rewrite"

def strip(objs):
    out = []
    for o in objs:
        if o.get('id', '').startswith('srch_'):
            continue
        if 'children' in o:
            o['children'] = strip(o['children'])
        out.append(o)
    return out
d['objects'] = strip(d['objects'])

def find(i, objs=None):
    for o in (d['objects'] if objs is None else objs):
        if o.get('id') == i:
            return o
        r = find(i, o.get('children', []))
        if r:
            return r
    return None

def obj(i, name, pos=None, comps=(), children=(), **kw):
    o = {'id': i, 'name': name}
    if pos is not None:
        o['position'] = list(pos)
    for k in ('rotation', 'scale', 'tag', 'layer', 'active'):
        if k in kw:
            o[k] = kw[k]
    if comps:
        o['components'] = [{'type': t, 'fields': f} for t, f in comps]
    if children:
        o['children'] = list(children)
    return o

def mesh(shape, color, unlit=False):
    f = {'shape': shape, 'color': color}
    if unlit:
        f['unlit'] = True
    return ('MeshRenderer', f)

def rect(amin, amax, offset, size, pivot=(0.5, 0.5)):
    return ('RectTransform', {'anchorMin': list(amin), 'anchorMax': list(amax), 'pivot': list(pivot),
                              'offset': list(offset), 'size': list(size)})

def button(i, name, amin, offset, size, label, calls, color='#2e7d32', active=True, panel=False):
    comps = [rect(amin, amin, offset, size), ('Image', {'color': color, 'sprite': 'ui/rounded'}),
             ('Button', {'onClick': [{'target': t, 'call': c} for t, c in calls]})]
    if panel:  # shown and hidden through its Panel (which also reports the switch)
        comps.append(('Panel', {'color': '#00000000'}))
    o = obj(i, name, comps=comps,
            children=[obj(i + '_label', 'Label', comps=[rect((0.5, 0.5), (0.5, 0.5), (0, 0), size),
                                                         ('Text', {'text': label, 'fontSize': 28, 'color': '#ffffff'})])])
    if not active:
        o['active'] = False
    return o

# [SECTION] hiding spots: a trigger volume tagged "undercollider"; its first child is the view.
def spot(i, name, at, size, view_local, view_rot, furniture=None):
    kids = [obj(i + '_view', 'HideView', view_local, rotation=list(view_rot))]
    if furniture:
        kids.append(furniture)
    return obj(i, name, at, tag='undercollider',
               comps=[('BoxCollider', {'size': list(size), 'isTrigger': True})], children=kids)

spots = obj('srch_spots', 'HidingSpots', children=[
    spot('srch_spot_desk', 'UnderStudyDesk', (-2, 1, -5.5), (2.4, 2, 2.4), (0, -0.45, 0.3), (8, 0, 0),
         obj('srch_desk', 'StudyDesk', (0, -0.6, 0), scale=[1.8, 0.8, 1.2], comps=[mesh('Table', '#8d6e63')])),
    spot('srch_spot_bed', 'UnderGrannysBed', (-8, 1, 6), (2.2, 2, 2.6), (0.6, -0.6, -0.4), (5, 135, 0)),
    spot('srch_spot_coffee', 'UnderCoffeeTable', (5, 1, -4.5), (2, 2, 1.6), (0, -0.6, 0.2), (5, 0, 0)),
])

# [SECTION] loose furniture that makes noise when pushed
noise = obj('srch_noise', 'LooseFurniture', children=[
    obj('srch_vase', 'TallVase', (-1.6, 0.35, 2.4), tag='soundcollider', scale=[0.3, 0.35, 0.3],
        comps=[mesh('Cylinder', '#4a90d9'), ('BoxCollider', {'size': [1, 2, 1]}), ('Rigidbody', {'mass': 1})]),
    obj('srch_chair', 'WoodenChair', (-4, 0.45, -3.2), tag='soundcollider', scale=[0.6, 0.9, 0.6],
        comps=[mesh('Box', '#a1887f'), ('BoxCollider', {}), ('Rigidbody', {'mass': 4})]),
])

# [SECTION] granny on patrol: chasing, her catch volume (tag Enemy2) and her agent on one object;
# the first child of her first child is the caught sequence's camera point.
src = find('granny_model')
model = copy.deepcopy(src)
def reid(o, prefix):
    o['id'] = prefix + o['id']
    for c in o.get('children', []):
        reid(c, prefix)
reid(model, 'srch_')
model['components'] = [c for c in model.get('components', []) if c['type'] in ('Animator', 'CharacterRig')]
model['children'] = [obj('srch_granny_campoint', 'CaughtView', (0, 2.1, 2.6), rotation=[25, 180, 0])] + model.get('children', [])
granny = obj('srch_granny', 'PatrolGranny', (-8, 0, 2.5), tag='Enemy2', layer=9, rotation=[0, 0, 0], comps=[
    ('NavAgent', {'speed': 2.2, 'acceleration': 8, 'stoppingDistance': 0.2, 'radius': 0.35, 'height': 1.8}),
    ('SphereCollider', {'isTrigger': True, 'radius': 0.7, 'center': [0, 0.9, 0]}),
    ('chasing', {'detectRange': 15, 'mainmodal': '#srch_granny_model', 'modee': 'waypoint', 'script': 'none',
                 'use_mechanim': True}),
], children=[model])

# [SECTION] routes: children in order are the points, each a trigger volume tagged "WayPoint"
def route(i, name, points):
    return obj(i, name, active=False, comps=[('DrawingWaypoint', {'disableMeshOnRunTime': True})], children=[
        obj(f'{i}_{n}', f'WayPoint{n}', (x, 1, z), tag='WayPoint',
            comps=[('BoxCollider', {'size': [1, 2, 1], 'isTrigger': True}), mesh('Sphere', '#ffd54f', True)],
            scale=[0.3, 0.3, 0.3])
        for n, (x, z) in enumerate(points)])

# Collider sizes scale with the object: the markers are small, so the volumes are sized up.
def fix_route_scale(r):
    for c in r['children']:
        c['components'][0]['fields']['size'] = [1 / 0.3, 2 / 0.3, 1 / 0.3]
    return r

search_route = fix_route_scale(route('srch_route_search', 'SearchRoute',
                                     [(-8, 2.5), (-5, -2.5), (-8, -6), (-4.2, -6.8)]))
room_route = fix_route_scale(route('srch_route_room', 'GrannysRoomRoute', [(-9, 1.5), (-9, 6.5)]))
routes = obj('srch_routes', 'GrannyRoutes', children=[search_route, room_route,
    obj('srch_granny_pos4', 'GrannyStartMission4', (-9, 0, 2)),
    obj('srch_granny_pos5', 'GrannyStartMission5', (-9, 0, 5))])

manager = obj('srch_enemy_manager', 'EnemyManager', comps=[('enemymanager', {
    'player_bag': '#srch_bag', 'enemy': '#srch_granny',
    'level_waypoints': ['#srch_route_search', '#srch_route_room', '#srch_route_room', '#srch_route_room',
                        '#srch_route_room'],
    'granny_positions': ['#srch_granny_pos4', '#srch_granny_pos5']})])

# [SECTION] a door on its hinge between the study and the living room, and its sensor
door = obj('srch_door', 'StudyDoor', children=[
    obj('srch_door_leaf', 'DoorLeaf', (0, 1.1, -3.05), rotation=[0, 80, 0], scale=[0.1, 2.2, 1.9],
        comps=[mesh('Box', '#795548'), ('BoxCollider', {}), ('Rigidbody', {'mass': 3, 'angularDrag': 2}),
               ('HingeJoint', {'anchor': [0, 0, 0.5], 'axis': [0, 1, 0], 'useLimits': True,
                               'limits': {'min': -100, 'max': 100}})]),
    obj('srch_door_sensor', 'DoorSensor', (0, 1, -4), comps=[
        ('BoxCollider', {'size': [3, 2, 3], 'isTrigger': True}), ('Animator', {'controller': 'Door'}),
        ('DoorController', {'OpenButton': '#srch_open_door_button', 'Player': '#husband_model'})]),
])

caught_cam = obj('srch_caught_camera', 'CaughtCamera', (-5, 3, -3), rotation=[30, 0, 0], active=False,
                 comps=[('Camera', {'fieldOfView': 55, 'depth': 2})])

tutorials = obj('srch_tutorials', 'Tutorials', comps=[('Tutorials', {
    'tutorialPanel': '#srch_tutorial_panel', 'levelManager': '#level_manager'})])

root = obj('srch_root', 'SearchTask', children=[spots, noise, granny, routes, manager, door, caught_cam, tutorials])
d['objects'].append(root)

# The ball: a level-end point under the level director.
lm = find('level_manager')
lm.setdefault('children', []).append(obj('srch_ball', 'Ball', (-2.6, 0.3, 7.2), scale=[0.5, 0.5, 0.5], comps=[
    mesh('Sphere', '#e53935'), ('SphereCollider', {'radius': 1.6, 'isTrigger': True}),
    ('TriggerLevelEnd', {'detectionBase': 'TAG', 'm_Tag': 'Player', 'callType': 'LEVEL_SUCCESS'})]))

# The husband: hide, and the bag on his back.
husband = find('husband')
husband['components'] = [c for c in husband['components'] if c['type'] != 'hide']
husband['components'].append({'type': 'hide', 'fields': {
    'hide_btn': '#srch_hide_button', 'show_btn': '#srch_show_button', 'maincam': '#player_camera',
    'modal_body': '#husband_model', 'secondcam': '#srch_caught_camera'}})
husband.setdefault('children', []).append(obj('srch_bag', 'Bag', (0, 1.15, -0.25), scale=[0.4, 0.5, 0.2],
                                              active=False, comps=[mesh('Box', '#c62828')]))

# [SECTION] the interface: tutorial button and pages, hide and come-out buttons, the door button
pages_text = [
    "Granny walks her round through the house. Stay out of her sight.",
    "Stand under a table or a bed and press Hide. Come out when she has gone by.",
    "Pushing vases and chairs makes noise: granny hears you from much farther away.",
]
pages = [obj(f'srch_tutorial_page{n}', f'TutorialPage{n + 1}', active=False,
             comps=[rect((0.5, 0.5), (0.5, 0.5), (0, 0), (760, 420)), ('Image', {'color': '#1b2838e8'})],
             children=[obj(f'srch_tutorial_page{n}_text', 'PageText',
                           comps=[rect((0.5, 0.5), (0.5, 0.5), (0, -40), (700, 220)),
                                  ('Text', {'text': t, 'fontSize': 32, 'color': '#ffffff'})]),
                       button(f'srch_tutorial_ok{n}', 'TutorialOK', (0.5, 0.5), (0, 140), (220, 72), 'OK',
                              [('#srch_tutorials/Tutorials', 'tutorialOk')])])
         for n, t in enumerate(pages_text)]
panel = obj('srch_tutorial_panel', 'TutorialPanel', active=False,
            comps=[('RectTransform', {'anchorMin': [0, 0], 'anchorMax': [1, 1], 'pivot': [0.5, 0.5], 'offset': [0, 0],
                                      'size': [1280, 720], 'ignoreSafeArea': True}),
                   ('Image', {'color': '#00000080'}), ('Panel', {'color': '#00000000'})],
            children=pages)
canvas = find('canvas')
canvas['children'] += [
    # Offered once per mission scene: the first page stops time (the director's Tutorial), and the
    # offer hides itself so that the search task is not set up a second time.
    button('srch_tutorial_button', 'TutorialButton', (0, 0), (150, 130), (260, 72), 'Find the ball',
           [('#srch_tutorials/Tutorials', 'tutorialOk'), ('#level_manager/LevelManager', 'Tutorial'),
            ('#srch_tutorial_button/Panel', 'hide')], '#6a1b9a', panel=True),
    button('srch_hide_button', 'HideButton', (1, 0.5), (-170, 40), (200, 80), 'Hide',
           [('#husband/hide', 'hideunder')], '#37474f', active=False),
    button('srch_show_button', 'ShowButton', (1, 0.5), (-170, 40), (200, 80), 'Come out',
           [('#husband/hide', 'hideunder')], '#37474f', active=False),
    button('srch_open_door_button', 'OpenDoorButton', (1, 0.5), (-170, 140), (200, 80), 'Open',
           [('#srch_door_sensor/DoorController', 'OpenDoor')], '#5d4037', active=False),
    panel,
]

# Re-read right before writing: another engineer may have saved meanwhile.
if open(PATH).read() != s:
    sys.exit("the scene changed while editing: run again")
open(PATH, 'w').write(json.dumps(d, indent=1))
print("search task objects written")
