#!/usr/bin/env bash
# Renders the dashboard's ball clip (app/screens/dashboard/pages/assets/ball.mp4):
# a teal sphere lit from a slowly circling light, with a swirl turning over
# it; 4 s at 24 frames a second, 240 × 240, H.264, no sound, about 15 kB.
# Both motions complete whole turns in the 4 s, so the clip loops without a jump.
# Needs ffmpeg (tools/setup.sh installs it). Usage: tools/render-dashboard-video.sh [output]
set -euo pipefail

output=${1:-"$(dirname "$0")/../app/screens/dashboard/pages/assets/ball.mp4"}

# Per pixel: 0,1 = position on the sphere; 2 = squared distance from its
# centre; 3 = depth; 4 = diffuse light; 5 = swirl; 6 = inside the sphere.
sphere='st(0,(X-W/2)/(W/2*0.94));st(1,(Y-H/2)/(H/2*0.94));st(2,ld(0)*ld(0)+ld(1)*ld(1));st(3,sqrt(max(0,1-ld(2))));st(4,max(0,ld(0)*0.55*cos(2*PI*T/4)+ld(1)*(-0.45)+ld(3)*0.70));st(5,0.5+0.5*sin(7*atan2(ld(1),ld(0))+5*ld(3)-2*PI*T/2));st(6,lt(ld(2),1))'

ffmpeg -nostdin -y -loglevel error \
  -f lavfi -i "color=black:s=240x240:r=24:d=4" \
  -vf "format=gbrp,geq=r='${sphere};ld(6)*(4+60*pow(ld(4),3))':g='${sphere};ld(6)*(25+170*ld(4)+45*ld(5)*ld(3))':b='${sphere};ld(6)*(20+130*ld(4)+50*ld(5)*ld(3))',format=yuv420p" \
  -c:v libx264 -preset veryslow -crf 30 -pix_fmt yuv420p -movflags +faststart -an "$output"
echo "wrote $output"
