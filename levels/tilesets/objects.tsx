<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="objects" tilewidth="64" tileheight="64" tilecount="28" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="101">
  <properties>
   <property name="meaning" value="cheese"/>
  </properties>
  <image width="64" height="64" source="icons/object-101-cheese.svg"/>
 </tile>
 <tile id="102">
  <properties>
   <property name="meaning" value="big cheese"/>
  </properties>
  <image width="64" height="64" source="icons/object-102-big-cheese.svg"/>
 </tile>
 <tile id="103">
  <properties>
   <property name="meaning" value="door"/>
  </properties>
  <image width="64" height="64" source="icons/object-103-door.svg"/>
 </tile>
 <tile id="104">
  <properties>
   <property name="meaning" value="green tube"/>
  </properties>
  <image width="64" height="64" source="icons/object-104-green-tube.svg"/>
 </tile>
 <tile id="105">
  <properties>
   <property name="meaning" value="blue tube"/>
  </properties>
  <image width="64" height="64" source="icons/object-105-blue-tube.svg"/>
 </tile>
 <tile id="106">
  <properties>
   <property name="meaning" value="red tube"/>
  </properties>
  <image width="64" height="64" source="icons/object-106-red-tube.svg"/>
 </tile>
 <tile id="107">
  <properties>
   <property name="meaning" value="yellow tube"/>
  </properties>
  <image width="64" height="64" source="icons/object-107-yellow-tube.svg"/>
 </tile>
 <tile id="130">
  <properties>
   <property name="meaning" value="clock"/>
  </properties>
  <image width="64" height="64" source="icons/object-130-clock.svg"/>
 </tile>
 <tile id="131">
  <properties>
   <property name="meaning" value="pepper"/>
  </properties>
  <image width="64" height="64" source="icons/object-131-pepper.svg"/>
 </tile>
 <tile id="132">
  <properties>
   <property name="meaning" value="heart"/>
  </properties>
  <image width="64" height="64" source="icons/object-132-heart.svg"/>
 </tile>
 <tile id="133">
  <properties>
   <property name="meaning" value="cake"/>
  </properties>
  <image width="64" height="64" source="icons/object-133-cake.svg"/>
 </tile>
 <tile id="134">
  <properties>
   <property name="meaning" value="dog"/>
  </properties>
  <image width="64" height="64" source="icons/object-134-dog.svg"/>
 </tile>
 <tile id="135">
  <properties>
   <property name="meaning" value="hat"/>
  </properties>
  <image width="64" height="64" source="icons/object-135-hat.svg"/>
 </tile>
 <tile id="136">
  <properties>
   <property name="meaning" value="vase"/>
  </properties>
  <image width="64" height="64" source="icons/object-136-vase.svg"/>
 </tile>
 <tile id="137">
  <properties>
   <property name="meaning" value="plant"/>
  </properties>
  <image width="64" height="64" source="icons/object-137-plant.svg"/>
 </tile>
 <tile id="138">
  <properties>
   <property name="meaning" value="snap trap"/>
  </properties>
  <image width="64" height="64" source="icons/object-138-snap-trap.svg"/>
 </tile>
 <tile id="139">
  <properties>
   <property name="meaning" value="oil"/>
  </properties>
  <image width="64" height="64" source="icons/object-139-oil.svg"/>
 </tile>
 <tile id="140">
  <properties>
   <property name="meaning" value="hole"/>
  </properties>
  <image width="64" height="64" source="icons/object-140-hole.svg"/>
 </tile>
 <tile id="141">
  <properties>
   <property name="meaning" value="rising spikes"/>
  </properties>
  <image width="64" height="64" source="icons/object-141-spikes.svg"/>
 </tile>
 <tile id="142">
  <properties>
   <property name="meaning" value="sinking spikes"/>
  </properties>
  <image width="64" height="64" source="icons/object-142-spikes.svg"/>
 </tile>
 <tile id="153">
  <properties>
   <property name="meaning" value="arrow launcher up"/>
  </properties>
  <image width="64" height="64" source="icons/object-153-arrow-launcher-up.svg"/>
 </tile>
 <tile id="154">
  <properties>
   <property name="meaning" value="arrow launcher right"/>
  </properties>
  <image width="64" height="64" source="icons/object-154-arrow-launcher-right.svg"/>
 </tile>
 <tile id="155">
  <properties>
   <property name="meaning" value="arrow launcher left"/>
  </properties>
  <image width="64" height="64" source="icons/object-155-arrow-launcher-left.svg"/>
 </tile>
 <tile id="156">
  <properties>
   <property name="meaning" value="arrow launcher down"/>
  </properties>
  <image width="64" height="64" source="icons/object-156-arrow-launcher-down.svg"/>
 </tile>
 <tile id="200">
  <properties>
   <property name="meaning" value="mouse start"/>
  </properties>
  <image width="64" height="64" source="icons/object-200-mouse-start.svg"/>
 </tile>
 <tile id="201">
  <properties>
   <property name="meaning" value="hero cat start"/>
  </properties>
  <image width="64" height="64" source="icons/object-201-hero-cat-start.svg"/>
 </tile>
 <tile id="202">
  <properties>
   <property name="meaning" value="black cat start"/>
  </properties>
  <image width="64" height="64" source="icons/object-202-black-cat-start.svg"/>
 </tile>
 <tile id="204">
  <properties>
   <property name="meaning" value="robot kitten start"/>
  </properties>
  <image width="64" height="64" source="icons/object-204-robot-kitten-start.svg"/>
 </tile>
</tileset>
