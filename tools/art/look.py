"""Colours shared by every unit: materials, team looks and the winter look."""
from svgkit import mix, light, dark

# Armour and weapon materials, weakest to strongest.
MATERIALS = {
    'wood':    {'base': '#b27a45', 'trim': '#7d5230', 'glint': '#e2b27c'},
    'leather': {'base': '#9a6236', 'trim': '#6b4022', 'glint': '#d39a66'},
    'bronze':  {'base': '#d58b3a', 'trim': '#9c5a22', 'glint': '#ffc98a'},
    'steel':   {'base': '#b8c6d4', 'trim': '#7f8fa3', 'glint': '#f2f7ff'},
    'gold':    {'base': '#f5c232', 'trim': '#c98a14', 'glint': '#fff1a8'},
    'crystal': {'base': '#8fe3ff', 'trim': '#3fa8dd', 'glint': '#f0fdff'},
    'cosmic':  {'base': '#5a3fc4', 'trim': '#2e2078', 'glint': '#c9a8ff'},
    'dark':    {'base': '#4a4660', 'trim': '#2a2838', 'glint': '#8c88a8'},
    'stone':   {'base': '#9a958c', 'trim': '#6c675f', 'glint': '#cfcac0'},
}

SKIN_TONES = ['#f6cfa8', '#e8b48a', '#c98e62', '#9c6a44', '#f3d6bd']
HAIR = ['#6b4226', '#2f2a2a', '#c8682c', '#e8c25a', '#8a4b2a', '#3b2f4a', '#f0f0f0']

# Team looks of the player's chain units (skin 0, skin 1) and the winter look (skin 2).
TEAM = {
    'Azure':   {'main': '#3b7fe0', 'alt': '#f2f2f2', 'deep': '#24509e', 'accent': '#ffd23f'},
    'Verdant': {'main': '#2fae5e', 'alt': '#f7eccd', 'deep': '#1c7040', 'accent': '#ffb02e'},
    'Noel':    {'main': '#d8333c', 'alt': '#ffffff', 'deep': '#961c25', 'accent': '#2f9e4f'},
}
PLAYER_SKINS = ('Azure', 'Verdant', 'Noel')

# Enemy looks: their usual colours, a second colouring, and the winter look.
ENEMY_SKINS = ('Wild', 'Shadow', 'Noel')

FUR = '#fbfbff'
SNOW = '#f4f9ff'


def glow_of(mat):
    return {'gold': '#ffe27a', 'crystal': '#9ff3ff', 'cosmic': '#d59bff'}.get(mat, '#ffffff')
