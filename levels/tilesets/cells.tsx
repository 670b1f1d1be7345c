<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="cells" tilewidth="64" tileheight="64" tilecount="3" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0">
  <properties>
   <property name="meaning" value="open floor"/>
  </properties>
  <image width="64" height="64" source="icons/cell-0-open-floor.svg"/>
 </tile>
 <tile id="1">
  <properties>
   <property name="meaning" value="blocked"/>
  </properties>
  <image width="64" height="64" source="icons/cell-1-blocked.svg"/>
 </tile>
 <tile id="3">
  <properties>
   <property name="meaning" value="slow floor"/>
  </properties>
  <image width="64" height="64" source="icons/cell-3-slow-floor.svg"/>
 </tile>
</tileset>
