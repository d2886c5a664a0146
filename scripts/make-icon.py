#!/usr/bin/env python3
"""Draws the window icon of Calverin.exe: a database cylinder with an upward
arrow, 32 x 32 pixels in the 16 standard colours, and writes it as a .ico.

usage: make-icon.py [output]   (default: src/win32/Calverin.ico)
"""
import os
import struct
import sys

# The 16 standard VGA colours (index: (red, green, blue)).
PALETA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
NEGRO, VERDE_OSCURO, AZUL_MARINO, VERDE_AZULADO = 0, 2, 4, 6
PLATA, GRIS, VERDE, CIAN, BLANCO = 7, 8, 10, 14, 15
TRANSPARENTE = None
LADO = 32


def dentro_elipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def dibuja():
    img = [[TRANSPARENTE] * LADO for _ in range(LADO)]

    # The cylinder: centre x 12.5, half width 10, top at y 6.5, bottom at 25.5.
    cx, rx, ry = 12.5, 10.0, 3.5
    arriba, abajo = 6.5, 25.5

    def en_cilindro(px, py):
        if abs(px - cx) > rx:
            return False
        return (arriba <= py <= abajo) or dentro_elipse(px, py, cx, arriba, rx, ry) or \
            dentro_elipse(px, py, cx, abajo, rx, ry)

    for y in range(LADO):
        for x in range(LADO):
            px, py = x + 0.5, y + 0.5
            if not en_cilindro(px, py):
                continue
            if dentro_elipse(px, py, cx, arriba, rx, ry):
                color = CIAN
            else:
                # Shading across the body: light on the left, dark on the right.
                t = (px - (cx - rx)) / (2 * rx)
                color = PLATA if t < 0.18 else (VERDE_AZULADO if t < 0.75 else AZUL_MARINO)
            img[y][x] = color
    # Two bands that make the stacked disks of a database: the lower half of
    # an ellipse, one pixel per column.
    for banda in (12.5, 18.5):
        for x in range(LADO):
            px = x + 0.5
            if abs(px - cx) < rx:
                y = int(banda + ry * (1 - ((px - cx) / rx) ** 2) ** 0.5)
                if img[y][x] is not None:
                    img[y][x] = AZUL_MARINO

    # Outline of the cylinder.
    contorno = [[False] * LADO for _ in range(LADO)]
    for y in range(LADO):
        for x in range(LADO):
            if img[y][x] is None:
                continue
            vecinos = [(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
            if any(not (0 <= vx < LADO and 0 <= vy < LADO) or img[vy][vx] is None for vx, vy in vecinos):
                contorno[y][x] = True
    for y in range(LADO):
        for x in range(LADO):
            if contorno[y][x]:
                img[y][x] = NEGRO
    # Rim of the top face.
    for x in range(LADO):
        for y in range(LADO):
            px, py = x + 0.5, y + 0.5
            if img[y][x] is not None and not contorno[y][x] and \
                    dentro_elipse(px, py, cx, arriba, rx, ry) and \
                    not dentro_elipse(px, py, cx, arriba, rx - 1.2, ry - 1.0):
                img[y][x] = VERDE_AZULADO

    # The upward arrow, in front of the cylinder's right side.
    def en_flecha(px, py):
        punta_y, base_y, centro = 1.5, 13.5, 24.5
        if punta_y <= py <= base_y:
            medio = (py - punta_y) / (base_y - punta_y) * 7.0
            if abs(px - centro) <= medio:
                return True
        return base_y <= py <= 30.5 and abs(px - centro) <= 2.6

    flecha = [[en_flecha(x + 0.5, y + 0.5) for x in range(LADO)] for y in range(LADO)]
    for y in range(LADO):
        for x in range(LADO):
            if not flecha[y][x]:
                continue
            borde = any(not (0 <= x + dx < LADO and 0 <= y + dy < LADO) or not flecha[y + dy][x + dx]
                        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            img[y][x] = VERDE_OSCURO if borde else VERDE
    # A light edge on the arrow's left side.
    for y in range(LADO):
        for x in range(1, LADO):
            if img[y][x] == VERDE and img[y][x - 1] == VERDE_OSCURO:
                img[y][x] = BLANCO if y > 13 else img[y][x]
    return img


def ico(img):
    """A .ico with one 32 x 32, 4-bit image (colour and transparency masks)."""
    filas_color = []
    for y in range(LADO - 1, -1, -1):  # bottom-up rows
        fila = bytearray()
        for x in range(0, LADO, 2):
            a = img[y][x] if img[y][x] is not None else 0
            b = img[y][x + 1] if img[y][x + 1] is not None else 0
            fila.append((a << 4) | b)
        filas_color.append(bytes(fila))
    filas_mascara = []
    for y in range(LADO - 1, -1, -1):
        bits = 0
        for x in range(LADO):
            bits = (bits << 1) | (1 if img[y][x] is None else 0)
        filas_mascara.append(struct.pack('>I', bits))  # 32 bits: already a multiple of 4 bytes
    paleta = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETA)
    cabecera = struct.pack('<IiiHHIIiiII', 40, LADO, LADO * 2, 1, 4, 0,
                           len(b''.join(filas_color)) + len(b''.join(filas_mascara)), 0, 0, 16, 0)
    imagen = cabecera + paleta + b''.join(filas_color) + b''.join(filas_mascara)
    directorio = struct.pack('<HHH', 0, 1, 1)
    entrada = struct.pack('<BBBBHHII', LADO, LADO, 16, 0, 1, 4, len(imagen), 6 + 16)
    return directorio + entrada + imagen


def main():
    raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    salida = sys.argv[1] if len(sys.argv) > 1 else os.path.join(raiz, 'src', 'win32', 'Calverin.ico')
    with open(salida, 'wb') as f:
        f.write(ico(dibuja()))
    print(salida)


if __name__ == '__main__':
    main()
