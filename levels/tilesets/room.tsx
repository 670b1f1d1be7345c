<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="room" tilewidth="1920" tileheight="1280" tilecount="104" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorA/Floor02.png"/>
  </properties>
  <image width="960" height="640" source="pictures/items/Room/Floors/FloorA/Floor02.png"/>
 </tile>
 <tile id="1">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorA/WallSide01.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Floors/FloorA/WallSide01.png"/>
 </tile>
 <tile id="2">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls01/Wall_End_Prospective2.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls01/Wall_End_Prospective2.png"/>
 </tile>
 <tile id="3">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls01/Wall_Center.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls01/Wall_Center.png"/>
 </tile>
 <tile id="4">
  <properties>
   <property name="picture" value="items/Objs/TableYellow.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/TableYellow.png"/>
 </tile>
 <tile id="5">
  <properties>
   <property name="picture" value="items/Objs/ComoOrange.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/ComoOrange.png"/>
 </tile>
 <tile id="6">
  <properties>
   <property name="picture" value="items/Objs/WindowSmall.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/WindowSmall.png"/>
 </tile>
 <tile id="7">
  <properties>
   <property name="picture" value="items/Objs/WindowLight.png"/>
  </properties>
  <image width="192" height="128" source="pictures/items/Objs/WindowLight.png"/>
 </tile>
 <tile id="8">
  <properties>
   <property name="picture" value="items/Objs/WoodSide.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/WoodSide.png"/>
 </tile>
 <tile id="9">
  <properties>
   <property name="picture" value="items/Objs/PicMen.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/PicMen.png"/>
 </tile>
 <tile id="10">
  <properties>
   <property name="picture" value="items/Objs/WindowBig.png"/>
  </properties>
  <image width="192" height="64" source="pictures/items/Objs/WindowBig.png"/>
 </tile>
 <tile id="11">
  <properties>
   <property name="picture" value="items/Objs/Worldmap.png"/>
  </properties>
  <image width="192" height="64" source="pictures/items/Objs/Worldmap.png"/>
 </tile>
 <tile id="12">
  <properties>
   <property name="picture" value="items/Objs/Lamp.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Objs/Lamp.png"/>
 </tile>
 <tile id="13">
  <properties>
   <property name="picture" value="items/Objs/PicGreen.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Objs/PicGreen.png"/>
 </tile>
 <tile id="14">
  <properties>
   <property name="picture" value="items/Objs/3Pic.png"/>
  </properties>
  <image width="192" height="64" source="pictures/items/Objs/3Pic.png"/>
 </tile>
 <tile id="15">
  <properties>
   <property name="picture" value="items/Objs/ComoBlue.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/ComoBlue.png"/>
 </tile>
 <tile id="16">
  <properties>
   <property name="picture" value="items/Objs/Showcase.png"/>
  </properties>
  <image width="192" height="64" source="pictures/items/Objs/Showcase.png"/>
 </tile>
 <tile id="17">
  <properties>
   <property name="picture" value="items/Objs/BlackWindow.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/BlackWindow.png"/>
 </tile>
 <tile id="18">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls01/Wall_End_Prospective1.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls01/Wall_End_Prospective1.png"/>
 </tile>
 <tile id="19">
  <properties>
   <property name="picture" value="items/Objs/WoodCentral.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/WoodCentral.png"/>
 </tile>
 <tile id="20">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorA/Floor01.png"/>
  </properties>
  <image width="960" height="640" source="pictures/items/Room/Floors/FloorA/Floor01.png"/>
 </tile>
 <tile id="21">
  <properties>
   <property name="picture" value="items/Objs/Sofa.png"/>
  </properties>
  <image width="192" height="128" source="pictures/items/Objs/Sofa.png"/>
 </tile>
 <tile id="22">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorA/Floor03.png"/>
  </properties>
  <image width="960" height="640" source="pictures/items/Room/Floors/FloorA/Floor03.png"/>
 </tile>
 <tile id="23">
  <properties>
   <property name="picture" value="items/Objs/Shadow_Small.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/Shadow_Small.png"/>
 </tile>
 <tile id="24">
  <properties>
   <property name="picture" value="items/Objs/Shadow_Big.png"/>
  </properties>
  <image width="256" height="192" source="pictures/items/Objs/Shadow_Big.png"/>
 </tile>
 <tile id="25">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorA/Floor05.png"/>
  </properties>
  <image width="960" height="640" source="pictures/items/Room/Floors/FloorA/Floor05.png"/>
 </tile>
 <tile id="26">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls01/WallAngleExt.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls01/WallAngleExt.png"/>
 </tile>
 <tile id="27">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorB/Floor02.png"/>
  </properties>
  <image width="1280" height="832" source="pictures/items/Room/Floors/FloorB/Floor02.png"/>
 </tile>
 <tile id="28">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorB/WallSide02.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Floors/FloorB/WallSide02.png"/>
 </tile>
 <tile id="29">
  <properties>
   <property name="picture" value="items/Objs/TableRed.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/TableRed.png"/>
 </tile>
 <tile id="30">
  <properties>
   <property name="picture" value="items/Objs/Carpet01.png"/>
  </properties>
  <image width="256" height="192" source="pictures/items/Objs/Carpet01.png"/>
 </tile>
 <tile id="31">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls02/Wall_End_Prospective2.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls02/Wall_End_Prospective2.png"/>
 </tile>
 <tile id="32">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls02/Wall_Center.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls02/Wall_Center.png"/>
 </tile>
 <tile id="33">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls02/WallAngle.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls02/WallAngle.png"/>
 </tile>
 <tile id="34">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls02/Wall_End_Prospective1.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls02/Wall_End_Prospective1.png"/>
 </tile>
 <tile id="35">
  <properties>
   <property name="picture" value="items/Objs/3Pic2.png"/>
  </properties>
  <image width="192" height="64" source="pictures/items/Objs/3Pic2.png"/>
 </tile>
 <tile id="36">
  <properties>
   <property name="picture" value="items/Objs/PicBigTrees.png"/>
  </properties>
  <image width="192" height="64" source="pictures/items/Objs/PicBigTrees.png"/>
 </tile>
 <tile id="37">
  <properties>
   <property name="picture" value="items/Objs/PicHouse.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/PicHouse.png"/>
 </tile>
 <tile id="38">
  <properties>
   <property name="picture" value="items/Objs/TableBrown.png"/>
  </properties>
  <image width="192" height="128" source="pictures/items/Objs/TableBrown.png"/>
 </tile>
 <tile id="39">
  <properties>
   <property name="picture" value="items/Objs/FloorGlossy1.png"/>
  </properties>
  <image width="192" height="192" source="pictures/items/Objs/FloorGlossy1.png"/>
 </tile>
 <tile id="40">
  <properties>
   <property name="picture" value="items/Objs/ComoBrown.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/ComoBrown.png"/>
 </tile>
 <tile id="41">
  <properties>
   <property name="picture" value="items/Objs/Carpet03.png"/>
  </properties>
  <image width="192" height="192" source="pictures/items/Objs/Carpet03.png"/>
 </tile>
 <tile id="42">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorB/Floor04.png"/>
  </properties>
  <image width="1280" height="832" source="pictures/items/Room/Floors/FloorB/Floor04.png"/>
 </tile>
 <tile id="43">
  <properties>
   <property name="picture" value="items/Objs/PicBig.png"/>
  </properties>
  <image width="192" height="64" source="pictures/items/Objs/PicBig.png"/>
 </tile>
 <tile id="44">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorB/Floor03.png"/>
  </properties>
  <image width="1280" height="832" source="pictures/items/Room/Floors/FloorB/Floor03.png"/>
 </tile>
 <tile id="45">
  <properties>
   <property name="picture" value="items/Objs/BooksColumn.png"/>
  </properties>
  <image width="64" height="128" source="pictures/items/Objs/BooksColumn.png"/>
 </tile>
 <tile id="46">
  <properties>
   <property name="picture" value="items/Objs/Books.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Objs/Books.png"/>
 </tile>
 <tile id="47">
  <properties>
   <property name="picture" value="items/Objs/PicModernArt2.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/PicModernArt2.png"/>
 </tile>
 <tile id="48">
  <properties>
   <property name="picture" value="items/Objs/PicModernArt1.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/PicModernArt1.png"/>
 </tile>
 <tile id="49">
  <properties>
   <property name="picture" value="items/Objs/Carpet09Long.png"/>
  </properties>
  <image width="384" height="128" source="pictures/items/Objs/Carpet09Long.png"/>
 </tile>
 <tile id="50">
  <properties>
   <property name="picture" value="items/Objs/Carpet02.png"/>
  </properties>
  <image width="256" height="192" source="pictures/items/Objs/Carpet02.png"/>
 </tile>
 <tile id="51">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorB/Floor01.png"/>
  </properties>
  <image width="1280" height="832" source="pictures/items/Room/Floors/FloorB/Floor01.png"/>
 </tile>
 <tile id="52">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls02/WallAngleExt.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls02/WallAngleExt.png"/>
 </tile>
 <tile id="53">
  <properties>
   <property name="picture" value="items/Objs/Carpet04.png"/>
  </properties>
  <image width="192" height="128" source="pictures/items/Objs/Carpet04.png"/>
 </tile>
 <tile id="54">
  <properties>
   <property name="picture" value="items/Objs/SlowFloor.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Objs/SlowFloor.png"/>
 </tile>
 <tile id="55">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorC/Floor02.png"/>
  </properties>
  <image width="1536" height="1024" source="pictures/items/Room/Floors/FloorC/Floor02.png"/>
 </tile>
 <tile id="56">
  <properties>
   <property name="picture" value="items/Objs/FloorGlossy3.png"/>
  </properties>
  <image width="192" height="192" source="pictures/items/Objs/FloorGlossy3.png"/>
 </tile>
 <tile id="57">
  <properties>
   <property name="picture" value="items/Objs/Manhole.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Objs/Manhole.png"/>
 </tile>
 <tile id="58">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorC/WallSide01.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Floors/FloorC/WallSide01.png"/>
 </tile>
 <tile id="59">
  <properties>
   <property name="picture" value="items/Objs/SofaVintage.png"/>
  </properties>
  <image width="192" height="128" source="pictures/items/Objs/SofaVintage.png"/>
 </tile>
 <tile id="60">
  <properties>
   <property name="picture" value="items/Objs/Boxes.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/Boxes.png"/>
 </tile>
 <tile id="61">
  <properties>
   <property name="picture" value="items/Objs/LampElegant.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Objs/LampElegant.png"/>
 </tile>
 <tile id="62">
  <properties>
   <property name="picture" value="items/Objs/PixBoxes.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/PixBoxes.png"/>
 </tile>
 <tile id="63">
  <properties>
   <property name="picture" value="items/Objs/Shelf.png"/>
  </properties>
  <image width="192" height="64" source="pictures/items/Objs/Shelf.png"/>
 </tile>
 <tile id="64">
  <properties>
   <property name="picture" value="items/Objs/WallHoles.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Objs/WallHoles.png"/>
 </tile>
 <tile id="65">
  <properties>
   <property name="picture" value="items/Objs/Web.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/Web.png"/>
 </tile>
 <tile id="66">
  <properties>
   <property name="picture" value="items/Objs/WoodDark.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/WoodDark.png"/>
 </tile>
 <tile id="67">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls01/WallAngle.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls01/WallAngle.png"/>
 </tile>
 <tile id="68">
  <properties>
   <property name="picture" value="items/Objs/Glass.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Objs/Glass.png"/>
 </tile>
 <tile id="69">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorC/Floor01.png"/>
  </properties>
  <image width="1536" height="1024" source="pictures/items/Room/Floors/FloorC/Floor01.png"/>
 </tile>
 <tile id="70">
  <properties>
   <property name="picture" value="items/Objs/SofaSmall.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/SofaSmall.png"/>
 </tile>
 <tile id="71">
  <properties>
   <property name="picture" value="items/Objs/ComoBooks.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/ComoBooks.png"/>
 </tile>
 <tile id="72">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorC/Floor03.png"/>
  </properties>
  <image width="1536" height="1024" source="pictures/items/Room/Floors/FloorC/Floor03.png"/>
 </tile>
 <tile id="73">
  <properties>
   <property name="picture" value="items/Objs/BoxesSmall.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Objs/BoxesSmall.png"/>
 </tile>
 <tile id="74">
  <properties>
   <property name="picture" value="items/Objs/TableGlass.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/TableGlass.png"/>
 </tile>
 <tile id="75">
  <properties>
   <property name="picture" value="items/Objs/Carpet05.png"/>
  </properties>
  <image width="256" height="256" source="pictures/items/Objs/Carpet05.png"/>
 </tile>
 <tile id="76">
  <properties>
   <property name="picture" value="items/Objs/TablePlant.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/TablePlant.png"/>
 </tile>
 <tile id="77">
  <properties>
   <property name="picture" value="items/Objs/ComoPaper.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/ComoPaper.png"/>
 </tile>
 <tile id="78">
  <properties>
   <property name="picture" value="items/Objs/PicModernArt3.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/PicModernArt3.png"/>
 </tile>
 <tile id="79">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorC/Floor04.png"/>
  </properties>
  <image width="1536" height="1024" source="pictures/items/Room/Floors/FloorC/Floor04.png"/>
 </tile>
 <tile id="80">
  <properties>
   <property name="picture" value="items/Objs/ComoTray.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/ComoTray.png"/>
 </tile>
 <tile id="81">
  <properties>
   <property name="picture" value="items/Objs/Crack1.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/Crack1.png"/>
 </tile>
 <tile id="82">
  <properties>
   <property name="picture" value="items/Objs/TableVase.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/TableVase.png"/>
 </tile>
 <tile id="83">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorB/WallSide03.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Floors/FloorB/WallSide03.png"/>
 </tile>
 <tile id="84">
  <properties>
   <property name="picture" value="items/Objs/WoodOrange.png"/>
  </properties>
  <image width="128" height="128" source="pictures/items/Objs/WoodOrange.png"/>
 </tile>
 <tile id="85">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls03/Wall_End_Prospective2.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls03/Wall_End_Prospective2.png"/>
 </tile>
 <tile id="86">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls03/Wall_Center.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls03/Wall_Center.png"/>
 </tile>
 <tile id="87">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls03/WallAngle.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls03/WallAngle.png"/>
 </tile>
 <tile id="88">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls03/Wall_End_Prospective1.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls03/Wall_End_Prospective1.png"/>
 </tile>
 <tile id="89">
  <properties>
   <property name="picture" value="items/Objs/Table2Plants.png"/>
  </properties>
  <image width="192" height="128" source="pictures/items/Objs/Table2Plants.png"/>
 </tile>
 <tile id="90">
  <properties>
   <property name="picture" value="items/Room/Walls/Walls03/WallAngleExt.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Walls/Walls03/WallAngleExt.png"/>
 </tile>
 <tile id="91">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorC/WallSide03.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Room/Floors/FloorC/WallSide03.png"/>
 </tile>
 <tile id="92">
  <properties>
   <property name="picture" value="items/Objs/Crack2.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/Crack2.png"/>
 </tile>
 <tile id="93">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorC/Floor05.png"/>
  </properties>
  <image width="1536" height="1024" source="pictures/items/Room/Floors/FloorC/Floor05.png"/>
 </tile>
 <tile id="94">
  <properties>
   <property name="picture" value="items/Objs/ComoFruits.png"/>
  </properties>
  <image width="128" height="64" source="pictures/items/Objs/ComoFruits.png"/>
 </tile>
 <tile id="95">
  <properties>
   <property name="picture" value="items/Objs/Carpet06Vintage.png"/>
  </properties>
  <image width="256" height="192" source="pictures/items/Objs/Carpet06Vintage.png"/>
 </tile>
 <tile id="96">
  <properties>
   <property name="picture" value="items/Objs/Orange1.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Objs/Orange1.png"/>
 </tile>
 <tile id="97">
  <properties>
   <property name="picture" value="items/Objs/Orange2.png"/>
  </properties>
  <image width="64" height="64" source="pictures/items/Objs/Orange2.png"/>
 </tile>
 <tile id="98">
  <properties>
   <property name="picture" value="items/Objs/Carpet07Vintage.png"/>
  </properties>
  <image width="320" height="192" source="pictures/items/Objs/Carpet07Vintage.png"/>
 </tile>
 <tile id="99">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorC/Floor15.png"/>
  </properties>
  <image width="1920" height="1280" source="pictures/items/Room/Floors/FloorC/Floor15.png"/>
 </tile>
 <tile id="100">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorC/Floor11.png"/>
  </properties>
  <image width="1920" height="1280" source="pictures/items/Room/Floors/FloorC/Floor11.png"/>
 </tile>
 <tile id="101">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorC/Floor13.png"/>
  </properties>
  <image width="1920" height="1280" source="pictures/items/Room/Floors/FloorC/Floor13.png"/>
 </tile>
 <tile id="102">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorC/Floor14.png"/>
  </properties>
  <image width="1920" height="1280" source="pictures/items/Room/Floors/FloorC/Floor14.png"/>
 </tile>
 <tile id="103">
  <properties>
   <property name="picture" value="items/Room/Floors/FloorC/Floor12.png"/>
  </properties>
  <image width="1920" height="1280" source="pictures/items/Room/Floors/FloorC/Floor12.png"/>
 </tile>
</tileset>
