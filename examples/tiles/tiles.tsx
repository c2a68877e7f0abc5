<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="tiles" tilewidth="16" tileheight="16" spacing="1" tilecount="8" columns="4">
 <image source="tiles.png" width="67" height="33"/>
  <tile id="0">
   <properties>
    <property name="solid" type="bool" value="true"/>
   </properties>
  </tile>
  <tile id="1">
   <properties>
    <property name="solid" type="bool" value="true"/>
   </properties>
  </tile>
  <tile id="2">
   <properties>
    <property name="solid" type="bool" value="true"/>
   </properties>
  </tile>
  <tile id="5">
   <animation>
    <frame tileid="5" duration="250"/>
    <frame tileid="6" duration="250"/>
   </animation>
  </tile>
</tileset>
